#pragma once
// One HTTP exchange with the server, behind an interface so that the sync can be driven by a
// scripted server in the tests.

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
};

}  // namespace tolvane
