#pragma once
// WebDAV's XML: the multistatus answers of PROPFIND and REPORT, read by namespace and local
// name whatever prefixes the server chose, and the bodies of our requests.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr char kDavNs[] = "DAV:";
inline constexpr char kCardDavNs[] = "urn:ietf:params:xml:ns:carddav";

struct XmlName {
  std::string ns, name;
  bool Is(std::string_view n, std::string_view local) const { return ns == n && name == local; }
};

struct DavProp {
  XmlName name;
  int status = 0;                  // of its propstat
  std::string text;                // its text content (an ETag, a card, a display name)
  std::vector<std::string> hrefs;  // the DAV:href elements inside it
  std::vector<XmlName> children;   // its child elements (a resource type's)
};

struct DavResponse {
  std::string href;
  int status = 0;  // the response's own status (a member removed in a sync-collection: 404)
  std::vector<DavProp> props;
  // The property found with a 2xx status, or nullptr.
  const DavProp* Find(std::string_view ns, std::string_view name) const;
};

struct Multistatus {
  std::vector<DavResponse> responses;
  std::string syncToken;  // a sync-collection answer's new token
};

// Nothing, with `error` set, for what is not a well-formed multistatus. Text nodes of any
// size are read (a card with a large picture); a document type is refused, and the network
// is never consulted. `error` never quotes the answer: at most a line, a column and why.
std::optional<Multistatus> ParseMultistatus(std::string_view xml, std::string* error);
// The number in a status line: "HTTP/1.1 404 Not Found" gives 404; 0 for none.
int StatusOfLine(std::string_view line);

// Request bodies.
std::string PropfindBody(std::span<const XmlName> props);
std::string SyncCollectionBody(std::string_view token);
std::string MultigetBody(std::span<const std::string> hrefs);

}  // namespace tolvane
