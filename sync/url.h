#pragma once
// The addresses the sync talks to, and the rules that keep a password with the address
// book's server.

#include <optional>
#include <string>

namespace tolvane {

// Throws SyncError unless `url` is https, or http to a loopback host (127.0.0.0/8, ::1,
// localhost): a password and the contacts never cross a network in clear text.
void RequireSafeUrl(const std::string& url);
// `ref` (an href, absolute or relative) resolved against `base`.
std::string ResolveUrl(const std::string& base, const std::string& ref);
// The path of an absolute URL or of an href, as the server wrote it; "/" for none.
std::string PathOfUrl(const std::string& url);
// The scheme, host and port of `url`, without a user, a password or a path:
// "https://example.org:8443".
std::string OriginOf(const std::string& url);
// The host of `url` ("example.org", "[::1]"); empty for what is no address.
std::string HostOfUrl(const std::string& url);
// Whether two addresses are on one server: the same scheme, host and port, a port left out
// being the scheme's own.
bool SameOrigin(const std::string& a, const std::string& b);

// `url` without the user and password that it may hold ("https://ann:pw@host/" gives
// "https://host/"): the only form in which an address is shown or kept.
std::string ShownUrl(const std::string& url);
// An address as the user typed it, with the login it may hold taken out of it. A host name
// typed without a scheme is tried as "https://NAME/" ("http://" for this computer's names).
struct UrlLogin {
  std::string url;  // ShownUrl of it
  std::string user, password;  // percent-decoded; empty when the address held none
};
UrlLogin SplitLogin(const std::string& typed);

// The path of the card `href` of the address book at `book`, with its dot segments ("..",
// "%2e%2e") resolved; nothing when it lies on another server or outside the book's folder,
// where nothing may be sent.
std::optional<std::string> CardPathInBook(const std::string& book, const std::string& href);

}  // namespace tolvane
