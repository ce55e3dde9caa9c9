#include "sync/dav_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>

namespace tolvane {
namespace {

struct DocDeleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

XmlName NameOf(const xmlNode* n) {
  return {n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : "",
          reinterpret_cast<const char*>(n->name)};
}

bool Is(const xmlNode* n, std::string_view ns, std::string_view local) {
  return n->type == XML_ELEMENT_NODE && NameOf(n).Is(ns, local);
}

std::string TextOf(const xmlNode* n) {
  xmlChar* content = xmlNodeGetContent(n);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(" \t\r\n"));
  s.erase(s.find_last_not_of(" \t\r\n") + 1);
  return s;
}

template <typename Visit>
void EachElement(const xmlNode* parent, Visit visit) {
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) visit(c);
}

DavProp PropOf(const xmlNode* n, int status) {
  DavProp p{NameOf(n), status, TextOf(n), {}, {}};
  // A card keeps its text as sent; every other value is trimmed.
  if (!p.name.Is(kCardDavNs, "address-data")) p.text = Trimmed(p.text);
  EachElement(n, [&](const xmlNode* c) {
    p.children.push_back(NameOf(c));
    if (Is(c, kDavNs, "href")) p.hrefs.push_back(Trimmed(TextOf(c)));
  });
  return p;
}

DavResponse ResponseOf(const xmlNode* n) {
  DavResponse r;
  EachElement(n, [&](const xmlNode* c) {
    if (Is(c, kDavNs, "href") && r.href.empty()) r.href = Trimmed(TextOf(c));
    if (Is(c, kDavNs, "status")) r.status = StatusOfLine(TextOf(c));
    if (!Is(c, kDavNs, "propstat")) return;
    int status = 0;
    EachElement(c, [&](const xmlNode* s) {
      if (Is(s, kDavNs, "status")) status = StatusOfLine(TextOf(s));
    });
    EachElement(c, [&](const xmlNode* prop) {
      if (Is(prop, kDavNs, "prop"))
        EachElement(prop, [&](const xmlNode* p) { r.props.push_back(PropOf(p, status)); });
    });
  });
  return r;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string Element(const XmlName& n) {
  return n.ns == kCardDavNs ? "<C:" + n.name + "/>" : "<D:" + n.name + "/>";
}

constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr char kNamespaces[] = " xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"";

}  // namespace

const DavProp* DavResponse::Find(std::string_view ns, std::string_view name) const {
  for (const DavProp& p : props)
    if (p.name.Is(ns, name) && p.status >= 200 && p.status < 300) return &p;
  return nullptr;
}

int StatusOfLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return 0;
  // Exactly three digits: a longer number is no status (and must not overflow).
  const std::string_view code = line.substr(blank + 1, 3);
  const bool digits = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return 0;
  if (line.size() > blank + 4 && line[blank + 4] >= '0' && line[blank + 4] <= '9') return 0;
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

std::optional<Multistatus> ParseMultistatus(std::string_view xml, std::string* error) {
  const std::unique_ptr<xmlDoc, DocDeleter> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root || !Is(root, kDavNs, "multistatus")) {
    *error = doc ? "the server's answer is not a WebDAV multistatus"
                 : "the server's answer is not well-formed XML";
    return std::nullopt;
  }
  Multistatus ms;
  EachElement(root, [&](const xmlNode* c) {
    if (Is(c, kDavNs, "response")) ms.responses.push_back(ResponseOf(c));
    if (Is(c, kDavNs, "sync-token")) ms.syncToken = Trimmed(TextOf(c));
  });
  return ms;
}

std::string PropfindBody(std::span<const XmlName> props) {
  std::string body = std::string(kHead) + "<D:propfind" + kNamespaces + "><D:prop>";
  for (const XmlName& p : props) body += Element(p);
  return body + "</D:prop></D:propfind>\n";
}

std::string SyncCollectionBody(std::string_view token) {
  return std::string(kHead) + "<D:sync-collection" + kNamespaces + "><D:sync-token>" +
         Escaped(token) + "</D:sync-token><D:sync-level>1</D:sync-level>" +
         "<D:prop><D:getetag/></D:prop></D:sync-collection>\n";
}

std::string MultigetBody(std::span<const std::string> hrefs) {
  std::string body = std::string(kHead) + "<C:addressbook-multiget" + kNamespaces +
                     "><D:prop><D:getetag/><C:address-data/></D:prop>";
  for (const std::string& h : hrefs) body += "<D:href>" + Escaped(h) + "</D:href>";
  return body + "</C:addressbook-multiget>\n";
}

}  // namespace tolvane
