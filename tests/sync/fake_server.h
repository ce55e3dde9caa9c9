#pragma once
// A CardDAV server in memory for the sync's tests: one address book at /book/, ETags that
// change with every write, If-Match and If-None-Match, sync-collection (which may be turned
// off), addressbook-multiget, and a hook that runs before each request, to change a card
// behind the client's back or to cut the connection. Its XML uses prefixes of its own.

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "sync/dav_transport.h"
#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane::testing {

class FakeServer : public DavTransport {
 public:
  static constexpr char kBook[] = "http://127.0.0.1:1/book/";

  struct Card {
    std::string etag, text;
  };
  std::map<std::string, Card> cards;  // by href
  bool offersSyncCollection = true;
  bool putGivesEtag = true;       // false: a PUT's answer has no ETag (the listing has it)
  bool refusesIfMatch = false;    // true: every PUT of a change is answered 412
  // true: changes since a token are told by comparing what the book held then with what it
  // holds now, as some servers do: a card made and deleted since is not reported.
  bool snapshotDeltas = false;
  std::function<void(const Request&)> before;  // runs before each request is answered
  std::vector<Request> requests;

  // A change on the server's side, as another device makes it.
  void Store(const std::string& href, const std::string& text) {
    cards[href] = {"\"e" + std::to_string(++version_) + "\"", text};
    log_.push_back({version_, href, true});
  }
  void Remove(const std::string& href) {
    cards.erase(href);
    log_.push_back({++version_, href, false});
  }
  std::size_t Count(const std::string& method) const {
    std::size_t n = 0;
    for (const Request& r : requests) n += r.method == method;
    return n;
  }

  Response Send(const Request& r) override {
    requests.push_back(r);
    if (before) before(r);
    const std::string path = PathOfUrl(r.url);
    if (r.method == "PROPFIND" && path == "/book/") return Listing(r);
    if (r.method == "REPORT" && r.body.find("sync-collection") != std::string::npos) return Changes(r);
    if (r.method == "REPORT") return Multiget(r);
    if (r.method == "PUT") return Put(path, r);
    if (r.method == "DELETE") return Delete(path, r);
    return {404, {}, {}};
  }

 private:
  struct Change {
    int version;
    std::string href;
    bool stored;  // else removed
  };

  static std::string Head(const Request& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
      if (n == name) return v;
    return {};
  }
  static std::string Etag(const std::string& etag) { return "<x:getetag>" + etag + "</x:getetag>"; }
  static std::string Ok(const std::string& href, const std::string& props) {
    return "<x:response><x:href>" + href + "</x:href><x:propstat><x:prop>" + props +
           "</x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response>";
  }
  static Response Multi(const std::string& inner) {
    return {207, {}, "<?xml version=\"1.0\"?><x:multistatus xmlns:x=\"DAV:\" "
                     "xmlns:card=\"urn:ietf:params:xml:ns:carddav\">" + inner + "</x:multistatus>"};
  }
  std::string Token() const { return "tok-" + std::to_string(version_); }

  Response Listing(const Request& r) {
    std::string inner = Ok("/book/", "<x:resourcetype><x:collection/><card:addressbook/></x:resourcetype>" +
                                         (offersSyncCollection ? "<x:sync-token>" + Token() + "</x:sync-token>" : std::string()));
    if (Head(r, "Depth") == "1")
      for (const auto& [href, c] : cards) inner += Ok(href, Etag(c.etag));
    return Multi(inner);
  }
  Response Changes(const Request& r) {
    std::smatch m;
    if (!offersSyncCollection || !std::regex_search(r.body, m, std::regex("tok-([0-9]+)")))
      return {403, {}, {}};
    const int since = std::stoi(m[1]);
    std::map<std::string, bool> touched;
    for (const Change& c : log_)
      if (c.version > since) touched[c.href] = true;
    if (snapshotDeltas)
      std::erase_if(touched, [&](const auto& t) { return !cards.count(t.first) && !HeldAt(t.first, since); });
    std::string inner;
    for (const auto& [href, _] : touched) {
      const auto it = cards.find(href);
      inner += it == cards.end() ? "<x:response><x:href>" + href +
                                       "</x:href><x:status>HTTP/1.1 404 Not Found</x:status></x:response>"
                                 : Ok(href, Etag(it->second.etag));
    }
    return Multi(inner + "<x:sync-token>" + Token() + "</x:sync-token>");
  }
  // Whether the card `href` was in the book at `version`.
  bool HeldAt(const std::string& href, int version) const {
    bool held = false;
    for (const Change& c : log_)
      if (c.version <= version && c.href == href) held = c.stored;
    return held;
  }
  Response Multiget(const Request& r) {
    std::string inner;
    const std::regex href("<D:href>([^<]*)</D:href>");
    for (auto it = std::sregex_iterator(r.body.begin(), r.body.end(), href); it != std::sregex_iterator(); ++it) {
      const std::string h = (*it)[1];
      const auto c = cards.find(h);
      if (c == cards.end()) continue;
      std::string text;
      for (const char ch : c->second.text) text += ch == '&' ? "&amp;" : ch == '<' ? "&lt;" : std::string(1, ch);
      inner += Ok(h, Etag(c->second.etag) + "<card:address-data>" + text + "</card:address-data>");
    }
    return Multi(inner);
  }
  Response Put(const std::string& path, const Request& r) {
    const auto it = cards.find(path);
    if (Head(r, "If-None-Match") == "*" && it != cards.end()) return {412, {}, {}};
    const std::string match = Head(r, "If-Match");
    if (!match.empty() && (refusesIfMatch || it == cards.end() || it->second.etag != match)) return {412, {}, {}};
    Store(path, r.body);
    if (!putGivesEtag) return {201, {}, {}};
    return {201, {{"etag", cards[path].etag}}, {}};
  }
  Response Delete(const std::string& path, const Request& r) {
    const auto it = cards.find(path);
    if (it == cards.end()) return {404, {}, {}};
    if (Head(r, "If-Match") != it->second.etag) return {412, {}, {}};
    Remove(path);
    return {204, {}, {}};
  }

  int version_ = 0;
  std::vector<Change> log_;
};

}  // namespace tolvane::testing
