#pragma once
// The addresses the sync talks to.

#include <string>

namespace tolvane {

// Throws SyncError unless `url` is https, or http to a loopback host (127.0.0.0/8, ::1,
// localhost): a password and the contacts never cross a network in clear text.
void RequireSafeUrl(const std::string& url);
// `ref` (an href, absolute or relative) resolved against `base`.
std::string ResolveUrl(const std::string& base, const std::string& ref);
// The path of an absolute URL or of an href, as the server wrote it; "/" for none.
std::string PathOfUrl(const std::string& url);
// The scheme, host and port of `url`, without a path: "https://example.org:8443".
std::string OriginOf(const std::string& url);

}  // namespace tolvane
