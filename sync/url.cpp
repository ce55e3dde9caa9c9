#include "sync/url.h"

#include <curl/curl.h>

#include <memory>

#include "sync/sync_error.h"

namespace tolvane {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

UrlHandle Parse(const std::string& url) {
  UrlHandle u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    throw SyncError("not an address: " + url);
  return u;
}

std::string Part(CURLU* u, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(u, part, &text, 0) != CURLUE_OK || !text) return {};
  std::string out = text;
  curl_free(text);
  return out;
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  // 127.0.0.0/8 written as an address, not a name that begins with "127."
  return host.starts_with("127.") &&
         host.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

void RequireSafeUrl(const std::string& url) {
  const UrlHandle u = Parse(url);
  const std::string scheme = Part(u.get(), CURLUPART_SCHEME);
  if (scheme == "https") return;
  if (scheme == "http" && IsLoopback(Part(u.get(), CURLUPART_HOST))) return;
  throw SyncError("the address must begin with https: (http: only for this computer): " + url);
}

std::string ResolveUrl(const std::string& base, const std::string& ref) {
  const UrlHandle u = Parse(base);
  if (curl_url_set(u.get(), CURLUPART_URL, ref.c_str(), 0) != CURLUE_OK)
    throw SyncError("the server gave an address that is not one: " + ref);
  return Part(u.get(), CURLUPART_URL);
}

std::string PathOfUrl(const std::string& url) {
  if (url.starts_with("/")) return url;
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url.empty() ? "/" : url;
  const std::size_t slash = url.find('/', scheme + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

std::string OriginOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  return url.substr(0, url.find('/', scheme + 3));
}

}  // namespace tolvane
