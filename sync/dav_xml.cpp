#include "sync/dav_xml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace tolvane {
namespace {

struct DocDeleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct ParserDeleter {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// A WebDAV answer never declares a document type; one that does is refused before its
// internal subset is read, so that no entity of it is ever declared or expanded.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  *static_cast<bool*>(parser->_private) = true;
  xmlStopParser(parser);
}

// libxml2's reason in our words: its own message quotes names and text of the document,
// which may be a card's.
std::string ReasonOf(int code) {
  switch (code) {
    case XML_ERR_DOCUMENT_EMPTY: return "it holds no element";
    case XML_ERR_DOCUMENT_END: return "there is more after the end of the document";
    case XML_ERR_TAG_NAME_MISMATCH: return "an element is closed by another one's end tag";
    case XML_ERR_TAG_NOT_FINISHED: return "an element is not closed; the answer may be cut off";
    case XML_ERR_INVALID_CHAR: return "it holds a character that XML does not allow, or bytes that are not UTF-8";
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF: return "it holds a character that XML does not allow";
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING: return "its text is not in the encoding it declares";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING: return "an & begins no entity that XML knows";
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_REDEFINED: return "an attribute is not well-formed";
    case XML_ERR_LT_REQUIRED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_NAME_REQUIRED: return "a tag is not well-formed";
    case XML_ERR_NO_MEMORY: return "this computer ran out of memory";
    default: return "libxml2's error " + std::to_string(code);
  }
}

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
  // The transport's cap keeps an answer far below INT_MAX bytes.
  if (xml.size() > static_cast<std::size_t>(INT_MAX)) {
    *error = "the server's answer is too large to read";
    return std::nullopt;
  }
  if (xml.empty()) {
    *error = "the server's answer is empty where a WebDAV multistatus was due";
    return std::nullopt;
  }
  const std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(
      xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size())));
  if (!parser) {
    *error = "the server's answer could not be read: " + ReasonOf(XML_ERR_NO_MEMORY);
    return std::nullopt;
  }
  // A card's text is one text node: XML_PARSE_HUGE lifts libxml2's 10 MB bound on one, up to
  // the transport's cap. Its bounds on entities do not matter here, as no document type is
  // read; nor is the network.
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  bool documentType = false;
  parser->_private = &documentType;
  parser->sax->internalSubset = RefuseDocumentType;
  xmlParseDocument(parser.get());
  std::unique_ptr<xmlDoc, DocDeleter> doc(parser->myDoc);
  parser->myDoc = nullptr;
  if (documentType) {
    *error = "the server's answer declares a document type, which no WebDAV answer does";
    return std::nullopt;
  }
  if (!parser->wellFormed) {
    const xmlError* e = xmlCtxtGetLastError(parser.get());
    *error = "the server's answer is not well-formed XML";
    if (e) *error += " (line " + std::to_string(e->line) + ", column " + std::to_string(e->int2) + ": " + ReasonOf(e->code) + ")";
    return std::nullopt;
  }
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root || !Is(root, kDavNs, "multistatus")) {
    *error = "the server's answer is not a WebDAV multistatus";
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
