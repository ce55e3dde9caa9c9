#pragma once
// HTTP through libcurl: TLS verified against the system's certificates, Basic or Digest
// authentication (whichever the server asks for), bounded connect and total timeouts, and one
// connection kept for the whole sync.

#include <atomic>
#include <chrono>
#include <cstddef>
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
  Response Send(const Request& request) override;
  std::size_t requests() const { return requests_; }

 private:
  void* curl_;
  HttpSettings settings_;
  long auth_;  // the methods offered to the server; narrowed once it has asked for one
  std::size_t requests_ = 0;
};

}  // namespace tolvane
