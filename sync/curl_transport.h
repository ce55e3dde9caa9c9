#pragma once
// HTTP through libcurl: TLS verified against the system's certificates, Basic or Digest
// authentication (whichever the server asks for), bounded connect and total timeouts, and the
// connections kept for the whole sync. Several requests go at once, each on a connection of its
// own (HTTP/1.1, never pipelined), so that a server answering one at a time still serves them.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sync/dav_transport.h"

namespace tolvane {

// An answer larger than this is no address book's: the sync stops rather than fill memory.
inline constexpr std::size_t kMaxAnswer = std::size_t{512} << 20;

struct HttpSettings {
  std::string user, password;  // no authentication without a user
  // The only servers (scheme, host and port) that the user and password are sent to: the
  // book's, and at setup the one the user gave.
  std::vector<std::string> origins;
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds totalTimeout{120000};  // for one request, answer included
  // The requests that SendAll keeps in flight at once, and so the connections to the server.
  std::size_t inFlight = 4;
  // When set, the request under way is given up (a SyncError) as soon as it turns true.
  const std::atomic<bool>* stop = nullptr;
};

class CurlTransport : public DavTransport {
 public:
  explicit CurlTransport(HttpSettings settings);
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // Only https, or http to this computer (url.h), never with a login in the address;
  // redirects are not followed here.
  // Any request refused by that rule is refused before anything is sent.
  Response Send(const Request& request) override;
  std::vector<Response> SendAll(std::span<const Request> requests) override;
  std::size_t requests() const { return requests_; }

 private:
  struct Transfer;
  void Prepare(Transfer& transfer, const Request& request);
  Response Finish(Transfer& transfer, const Request& request, int code);

  void* multi_;
  std::vector<std::unique_ptr<Transfer>> transfers_;  // one a request in flight
  HttpSettings settings_;
  long auth_;  // the methods offered to the server; narrowed once it has asked for one
  std::size_t requests_ = 0;
};

}  // namespace tolvane
