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

// One request under way on an easy handle of its own; the handle, and through the multi handle
// its connection, serve the next request once this one has ended.
struct CurlTransport::Transfer {
  CURL* curl = nullptr;
  curl_slist* headers = nullptr;
  std::size_t index = 0;  // of the request in the batch
  bool busy = false;
  Response response;

  ~Transfer() {
    curl_slist_free_all(headers);
    if (curl) curl_easy_cleanup(curl);
  }
};

CurlTransport::CurlTransport(HttpSettings settings)
    : multi_(nullptr), settings_(std::move(settings)), auth_(CURLAUTH_BASIC | CURLAUTH_DIGEST) {
  InitCurlOnce();
  settings_.inFlight = std::max<std::size_t>(settings_.inFlight, 1);
  CURLM* multi = curl_multi_init();
  if (!multi) throw SyncError("the HTTP library could not be started");
  multi_ = multi;
  const long connections = static_cast<long>(settings_.inFlight);
  curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, connections);
  curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, connections);
  for (std::size_t i = 0; i < settings_.inFlight; ++i) {
    auto transfer = std::make_unique<Transfer>();
    transfer->curl = curl_easy_init();
    if (!transfer->curl) {
      transfers_.clear();
      curl_multi_cleanup(multi);
      throw SyncError("the HTTP library could not be started");
    }
    transfers_.push_back(std::move(transfer));
  }
}

CurlTransport::~CurlTransport() {
  transfers_.clear();  // the easy handles go before the multi handle that holds their connections
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlTransport::Prepare(Transfer& transfer, const Request& request) {
  CURL* curl = transfer.curl;
  curl_easy_reset(curl);  // the connections stay with the multi handle
  transfer.response = Response{};
  curl_slist_free_all(transfer.headers);
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers)
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // No "Expect: 100-continue" wait before a body.
  headers = curl_slist_append(headers, "Expect:");
  transfer.headers = headers;

  curl_easy_setopt(curl, CURLOPT_PRIVATE, static_cast<void*>(&transfer));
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
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer.response.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer.response);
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
}

Response CurlTransport::Finish(Transfer& transfer, const Request& request, int result) {
  const auto code = static_cast<CURLcode>(result);
  CURL* curl = transfer.curl;
  ++requests_;
  if (code != CURLE_OK) {
    CurlFailure failure{static_cast<int>(code)};
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &failure.certificateResult);
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &failure.osErrno);
    throw SyncError(NoAnswerText(request.url, failure));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  transfer.response.status = static_cast<int>(status);
  // Once the server has asked for a method, only that one is offered (Digest before Basic):
  // the requests after it need no probe without credentials.
  long offered = 0;
  if (curl_easy_getinfo(curl, CURLINFO_HTTPAUTH_AVAIL, &offered) == CURLE_OK && offered) {
    if (offered & CURLAUTH_DIGEST) auth_ = CURLAUTH_DIGEST;
    else if (offered & CURLAUTH_BASIC) auth_ = CURLAUTH_BASIC;
  }
  return std::move(transfer.response);
}

Response CurlTransport::Send(const Request& request) {
  return std::move(SendAll(std::span<const Request>(&request, 1)).front());
}

std::vector<Response> CurlTransport::SendAll(std::span<const Request> requests) {
  for (const Request& r : requests) RequireSafeUrl(r.url);
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::vector<Response> answers(requests.size());
  // Whatever ends the batch early (a request without an answer, the stop flag) takes the
  // other requests under way off the connections too.
  struct Abandon {
    CURLM* multi;
    std::vector<std::unique_ptr<Transfer>>& transfers;
    ~Abandon() {
      for (auto& t : transfers)
        if (t->busy) {
          curl_multi_remove_handle(multi, t->curl);
          t->busy = false;
        }
    }
  } abandon{multi, transfers_};
  std::size_t next = 0, done = 0;
  while (done < requests.size()) {
    for (auto& t : transfers_) {
      if (t->busy || next == requests.size()) continue;
      Prepare(*t, requests[next]);
      t->index = next++;
      if (curl_multi_add_handle(multi, t->curl) != CURLM_OK)
        throw SyncError("the HTTP library could not start a request");
      t->busy = true;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK)
      throw SyncError("the HTTP library failed");
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      char* own = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &own);
      auto* t = reinterpret_cast<Transfer*>(own);
      const CURLcode code = message->data.result;
      curl_multi_remove_handle(multi, t->curl);
      t->busy = false;
      answers[t->index] = Finish(*t, requests[t->index], code);
      ++done;
    }
    if (done == requests.size()) break;
    if (settings_.stop && settings_.stop->load())
      throw SyncError(NoAnswerText(requests[next - 1].url, CurlFailure{CURLE_ABORTED_BY_CALLBACK}));
    // Woken by the sockets; the stop flag is looked at again at least every tenth of a second.
    if (running > 0 && curl_multi_poll(multi, nullptr, 0, 100, nullptr) != CURLM_OK)
      throw SyncError("the HTTP library failed");
  }
  return answers;
}

}  // namespace tolvane
