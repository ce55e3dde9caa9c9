#include "sync/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "sync/curl_failure.h"
#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane {
namespace {

std::size_t TakeBody(char* data, std::size_t size, std::size_t n, void* user) {
  auto& body = *static_cast<std::string*>(user);
  if (body.size() + size * n > kMaxAnswer) return 0;  // ends the transfer with an error
  body.append(data, size * n);
  return size * n;
}

std::size_t TakeHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto& response = *static_cast<Response*>(user);
  std::string line(data, size * n);
  if (line.starts_with("HTTP/")) response.headers.clear();  // a new answer after a 401 or 100
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    response.headers.emplace_back(std::move(name), std::move(value));
  }
  return size * n;
}

// Called by libcurl several times a second while a transfer is under way, even a silent one.
int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

void InitCurlOnce() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!done) throw SyncError("the HTTP library could not be started");
}

}  // namespace

CurlTransport::CurlTransport(HttpSettings settings)
    : settings_(std::move(settings)), auth_(CURLAUTH_BASIC | CURLAUTH_DIGEST) {
  InitCurlOnce();
  curl_ = curl_easy_init();
  if (!curl_) throw SyncError("the HTTP library could not be started");
}

CurlTransport::~CurlTransport() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

Response CurlTransport::Send(const Request& request) {
  RequireSafeUrl(request.url);
  CURL* curl = static_cast<CURL*>(curl_);
  curl_easy_reset(curl);  // keeps the connection and the TLS session
  Response response;
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers)
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // No "Expect: 100-continue" wait before a body.
  headers = curl_slist_append(headers, "Expect:");

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is the client's to judge (DavClient::Within): libcurl neither follows one nor
  // takes a login from an address.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(curl, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings_.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.totalTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  if (settings_.stop) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<void*>(static_cast<const void*>(settings_.stop)));
  }
  const bool ours = std::any_of(settings_.origins.begin(), settings_.origins.end(),
                                [&](const std::string& o) { return SameOrigin(o, request.url); });
  if (!settings_.user.empty() && ours) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, auth_);
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  if (request.method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.body.empty() || request.method == "PUT") {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
    } else {
      curl_easy_setopt(curl, CURLOPT_NOBODY, request.method == "HEAD" ? 1L : 0L);
    }
  }
  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  ++requests_;
  if (code != CURLE_OK) {
    CurlFailure failure{static_cast<int>(code)};
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &failure.certificateResult);
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &failure.osErrno);
    throw SyncError(NoAnswerText(request.url, failure));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  // Once the server has asked for a method, only that one is offered (Digest before Basic):
  // the requests after it need no probe without credentials.
  long offered = 0;
  if (curl_easy_getinfo(curl, CURLINFO_HTTPAUTH_AVAIL, &offered) == CURLE_OK && offered) {
    if (offered & CURLAUTH_DIGEST) auth_ = CURLAUTH_DIGEST;
    else if (offered & CURLAUTH_BASIC) auth_ = CURLAUTH_BASIC;
  }
  return response;
}

}  // namespace tolvane
