#include "sync/discovery.h"

#include <algorithm>

#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane {
namespace {

const XmlName kProbe[] = {{kDavNs, "resourcetype"},
                          {kDavNs, "displayname"},
                          {kDavNs, "current-user-principal"},
                          {kCardDavNs, "addressbook-home-set"}};

bool IsBook(const DavResponse& r) {
  const DavProp* type = r.Find(kDavNs, "resourcetype");
  return type && std::any_of(type->children.begin(), type->children.end(),
                             [](const XmlName& n) { return n.Is(kCardDavNs, "addressbook"); });
}

std::string WithSlash(std::string url) {
  if (!url.ends_with("/")) url += '/';
  return url;
}

AddressBook BookOf(const DavClient& client, const std::string& base, const DavResponse& r) {
  AddressBook book{WithSlash(client.Within(base, ResolveUrl(base, r.href))), {}};
  if (const DavProp* name = r.Find(kDavNs, "displayname")) book.name = name->text;
  if (book.name.empty()) {
    std::string path = PathOfUrl(book.url);
    path.pop_back();
    book.name = path.substr(path.rfind('/') + 1);
  }
  return book;
}

const DavResponse* Self(const Multistatus& ms) {
  return ms.responses.empty() ? nullptr : &ms.responses.front();
}

std::string FirstHref(const DavResponse* r, const char* ns, const char* name) {
  const DavProp* p = r ? r->Find(ns, name) : nullptr;
  return p && !p->hrefs.empty() ? p->hrefs.front() : std::string();
}

// The address books among the members of a home set.
std::vector<AddressBook> BooksIn(DavClient& client, const std::string& home) {
  std::vector<AddressBook> books;
  const auto ms = client.Propfind(home, 1, kProbe);
  if (!ms) return books;
  for (const DavResponse& r : ms->responses)
    if (IsBook(r)) books.push_back(BookOf(client, home, r));
  return books;
}

// From a principal, or anything that tells its addressbook-home-set or principal.
std::vector<AddressBook> BooksFrom(DavClient& client, const std::string& url, int hops = 0) {
  const auto ms = client.Propfind(url, 0, kProbe);
  const DavResponse* self = ms ? Self(*ms) : nullptr;
  if (!self) return {};
  if (IsBook(*self)) return {BookOf(client, url, *self)};
  if (const std::string home = FirstHref(self, kCardDavNs, "addressbook-home-set"); !home.empty())
    return BooksIn(client, client.Within(url, ResolveUrl(url, home)));
  const std::string principal = FirstHref(self, kDavNs, "current-user-principal");
  if (principal.empty() || hops > 0) return {};
  const std::string next = client.Within(url, ResolveUrl(url, principal));
  return next == url ? std::vector<AddressBook>() : BooksFrom(client, next, hops + 1);
}

}  // namespace

std::vector<AddressBook> BooksCalled(const std::vector<AddressBook>& books, const std::string& book) {
  std::vector<AddressBook> called;
  for (const AddressBook& b : books)
    if (b.name == book || PathOfUrl(b.url) == PathOfUrl(WithSlash(book))) called.push_back(b);
  return called;
}

Discovery FindAddressBooks(DavClient& client, const std::string& given, const std::string& book) {
  const std::string url = ShownUrl(given);
  RequireSafeUrl(url);
  client.Allow(OriginOf(url));
  Discovery found;
  found.books = BooksFrom(client, url);
  if (found.books.empty()) found.books = BooksFrom(client, OriginOf(url) + "/.well-known/carddav");
  if (found.books.empty()) throw SyncError("no address book was found at " + url);
  if (book.empty()) {
    if (found.books.size() == 1) found.chosen = found.books.front().url;
  } else if (const auto called = BooksCalled(found.books, book); called.size() == 1) {
    found.chosen = called.front().url;
  }
  return found;
}

}  // namespace tolvane
