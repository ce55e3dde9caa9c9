#include "sync/url.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <vector>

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
    throw SyncError("not an address: " + ShownUrl(url));
  return u;
}

std::string Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(u, part, &text, flags) != CURLUE_OK || !text) return {};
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
  throw SyncError("the address must begin with https: (http: only for this computer): " + ShownUrl(url));
}

std::string ResolveUrl(const std::string& base, const std::string& ref) {
  const UrlHandle u = Parse(base);
  if (curl_url_set(u.get(), CURLUPART_URL, ref.c_str(), 0) != CURLUE_OK)
    throw SyncError("the server gave an address that is not one: " + ShownUrl(ref));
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
  const std::string shown = ShownUrl(url);
  const std::size_t scheme = shown.find("://");
  if (scheme == std::string::npos) return {};
  return shown.substr(0, shown.find_first_of("/?#", scheme + 3));
}

std::string HostOfUrl(const std::string& url) {
  UrlHandle u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, ShownUrl(url).c_str(), 0) != CURLUE_OK) return {};
  return Part(u.get(), CURLUPART_HOST);
}

bool SameOrigin(const std::string& a, const std::string& b) {
  const auto key = [](const std::string& url) {
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, OriginOf(url).c_str(), 0) != CURLUE_OK) return std::string();
    std::string host = Part(u.get(), CURLUPART_HOST);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Part(u.get(), CURLUPART_SCHEME) + "://" + host + ":" + Part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  };
  const std::string ka = key(a);
  return !ka.empty() && ka == key(b);
}

namespace {

// Where the user and password of an address lie: [from, at) before the '@'; from == at
// for none.
std::pair<std::size_t, std::size_t> UserinfoOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {0, 0};
  const std::size_t from = scheme + 3;
  const std::size_t end = std::min(url.find_first_of("/?#", from), url.size());
  const std::size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < from) return {from, from};
  return {from, at};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// `path` with its "." and ".." segments resolved, however their dots are written; nothing
// when it climbs above the root or holds a segment that a server could read as more than one
// (an encoded slash or a backslash).
std::optional<std::string> WithoutDotSegments(const std::string& path) {
  std::vector<std::string> kept;
  for (std::size_t at = 1; at <= path.size();) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const bool last = end == path.size();
    const std::string segment = path.substr(at, end - at);
    const std::string plain = PercentDecoded(segment);
    at = end + 1;
    if (plain.find_first_of("/\\") != std::string::npos) return std::nullopt;
    if (plain == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
    }
    if (plain == "." || plain == "..") {
      if (last) kept.emplace_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) out += "/" + kept[i];
  return out.empty() ? "/" : out;
}

}  // namespace

std::string ShownUrl(const std::string& url) {
  const auto [from, at] = UserinfoOf(url);
  if (from == at) return url;
  return url.substr(0, from) + url.substr(at + 1);
}

namespace {

// A host name typed without a scheme ("dav.example.org", "ann@dav.example.org/book/",
// "localhost:5232") is taken as https, or as http for this computer, the only one that
// RequireSafeUrl lets have it. Text that is no host name is left as it is, to be refused.
std::string WithScheme(const std::string& typed) {
  if (typed.empty() || typed.find("://") != std::string::npos ||
      typed.find_first_of(" \t\r\n") != std::string::npos)
    return typed;
  const std::size_t end = std::min(typed.find_first_of("/?#"), typed.size());
  const std::size_t at = typed.rfind('@', end == 0 ? 0 : end - 1);
  const std::size_t start = at == std::string::npos || at >= end ? 0 : at + 1;
  std::string host = typed.substr(start, end - start);
  if (host.empty()) return typed;
  if (host.starts_with("[")) host = host.substr(0, host.find(']') + 1);
  else host = host.substr(0, host.find(':'));
  return (IsLoopback(host) ? "http://" : "https://") + typed + (end == typed.size() ? "/" : "");
}

}  // namespace

UrlLogin SplitLogin(const std::string& typed) {
  const std::string url = WithScheme(typed);
  const auto [from, at] = UserinfoOf(url);
  UrlLogin login{ShownUrl(url), {}, {}};
  if (from == at) return login;
  const std::string info = url.substr(from, at - from);
  const std::size_t colon = info.find(':');
  login.user = PercentDecoded(info.substr(0, colon));
  if (colon != std::string::npos) login.password = PercentDecoded(info.substr(colon + 1));
  return login;
}

std::optional<std::string> CardPathInBook(const std::string& book, const std::string& href) {
  const std::string bookPath = PathOfUrl(book);
  // The usual case, a plain path below the book's, without parsing.
  if (href.starts_with(bookPath) && bookPath.starts_with("/") && !bookPath.starts_with("//") &&
      href.size() > bookPath.size() && bookPath.ends_with("/") &&
      href.find_first_of("%?#\\", bookPath.size()) == std::string::npos &&
      href.find("/.", bookPath.size() - 1) == std::string::npos)
    return href;
  std::string resolved;
  try {
    resolved = ResolveUrl(book, href);
  } catch (const SyncError&) {
    return std::nullopt;
  }
  if (!SameOrigin(book, resolved)) return std::nullopt;
  std::string path = PathOfUrl(resolved);
  path.resize(std::min(path.find_first_of("?#"), path.size()));
  const auto plain = WithoutDotSegments(path);
  const auto base = WithoutDotSegments(bookPath);
  if (!plain || !base || !base->ends_with("/") || !plain->starts_with(*base) || plain->size() <= base->size())
    return std::nullopt;
  return plain;
}

}  // namespace tolvane
