#pragma once
// One HTTP exchange with the server, behind an interface so that the sync can be driven by a
// scripted server in the tests.

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

struct Request {
  std::string method;  // "PROPFIND", "REPORT", "GET", "PUT", "DELETE"
  std::string url;     // absolute
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct Response {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The value of header `name` (lower case), or empty.
  std::string Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
      if (n == name) return v;
    return {};
  }
};

class DavTransport {
 public:
  virtual ~DavTransport() = default;
  // Throws SyncError when no answer came (no connection, a timeout, a refused certificate).
  virtual Response Send(const Request& request) = 0;
  // The answers to `requests`, in their order. A transport that can keep several requests in
  // flight at once does so; by default they go one after another.
  virtual std::vector<Response> SendAll(std::span<const Request> requests) {
    std::vector<Response> answers;
    answers.reserve(requests.size());
    for (const Request& r : requests) answers.push_back(Send(r));
    return answers;
  }
};

}  // namespace tolvane
