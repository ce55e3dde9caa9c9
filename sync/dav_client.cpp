#include "sync/dav_client.h"

#include <algorithm>

#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane {
namespace {

constexpr std::size_t kBatch = 100;  // cards per addressbook-multiget

bool Ok(int status) { return status >= 200 && status < 300; }

Multistatus ParseOrThrow(const Response& r) {
  std::string error;
  auto ms = ParseMultistatus(r.body, &error);
  if (!ms) throw SyncError(error);
  return std::move(*ms);
}

bool IsCollection(const DavResponse& r) {
  const DavProp* type = r.Find(kDavNs, "resourcetype");
  return type && std::any_of(type->children.begin(), type->children.end(),
                             [](const XmlName& n) { return n.Is(kDavNs, "collection"); });
}

}  // namespace

std::string StatusText(int status, const std::string& method) {
  if (status == 401) return "the server refused the user name or password";
  if (status == 403) return "the server does not allow this user to " + method + " there";
  return "the server answered " + std::to_string(status) + " to " + method;
}

std::string DavClient::Within(const std::string& from, const std::string& url) const {
  for (const std::string& o : origins_)
    if (SameOrigin(o, url)) return url;
  throw MovedElsewhere(ShownUrl(from), ShownUrl(url), OriginOf(url));
}

std::string DavClient::CardUrl(const std::string& bookUrl, const std::string& href) const {
  const auto path = CardPathInBook(bookUrl, href);
  if (!path)
    throw SyncError("the card " + ShownUrl(href) + " lies outside the address book " + ShownUrl(bookUrl) +
                    ": nothing was sent there");
  return OriginOf(bookUrl) + *path;
}

std::optional<std::string> DavClient::CardPath(const std::string& bookUrl, const std::string& href) {
  auto path = CardPathInBook(bookUrl, href);
  if (!path && std::find(outside_.begin(), outside_.end(), href) == outside_.end()) outside_.push_back(href);
  return path;
}

Response DavClient::Send(Request request) {
  request.headers.emplace_back("User-Agent", "Tolvane");
  Response r = t_.Send(request);
  if (r.status == 401) throw SyncError(StatusText(401, request.method));
  return r;
}

std::optional<Multistatus> DavClient::Propfind(const std::string& url, int depth,
                                               std::span<const XmlName> props) {
  // Redirects (a /.well-known address) are followed a few times, each to a safe address.
  std::string at = url;
  Response r;
  for (int hop = 0;; ++hop) {
    r = Send({"PROPFIND", at,
              {{"Depth", std::to_string(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
              PropfindBody(props)});
    const std::string location = r.Header("location");
    if (r.status < 300 || r.status >= 400 || location.empty() || hop == 5) break;
    at = Within(at, ResolveUrl(at, location));
  }
  if (r.status == 404 || r.status == 405) return std::nullopt;
  if (r.status != 207) throw SyncError(StatusText(r.status, "PROPFIND"));
  return ParseOrThrow(r);
}

Listing DavClient::List(const std::string& bookUrl) {
  const XmlName props[] = {{kDavNs, "getetag"}, {kDavNs, "resourcetype"}, {kDavNs, "sync-token"}};
  const auto ms = Propfind(bookUrl, 1, props);
  if (!ms) throw SyncError("the address book " + bookUrl + " is not there");
  Listing listing;
  const std::string self = PathOfUrl(bookUrl);
  for (const DavResponse& r : ms->responses) {
    const std::string path = PathOfUrl(r.href);
    if (path == self || IsCollection(r)) {
      if (const DavProp* token = r.Find(kDavNs, "sync-token"); token && path == self)
        listing.syncToken = token->text;
      continue;
    }
    const DavProp* etag = r.Find(kDavNs, "getetag");
    if (!etag) continue;
    if (const auto card = CardPath(bookUrl, r.href)) listing.cards.push_back({*card, etag->text});
  }
  return listing;
}

std::optional<SyncDelta> DavClient::ChangesSince(const std::string& bookUrl,
                                                 const std::string& token) {
  const Response r = Send({"REPORT", bookUrl,
                           {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                           SyncCollectionBody(token)});
  if (r.status != 207) return std::nullopt;  // not offered, or the token is no longer valid
  const Multistatus ms = ParseOrThrow(r);
  SyncDelta delta;
  delta.syncToken = ms.syncToken;
  const std::string self = PathOfUrl(bookUrl);
  for (const DavResponse& resp : ms.responses) {
    const std::string path = PathOfUrl(resp.href);
    if (path == self) continue;
    if (resp.status == 404) {
      if (const auto card = CardPathInBook(bookUrl, resp.href)) delta.removed.push_back(*card);
    } else if (const DavProp* etag = resp.Find(kDavNs, "getetag")) {
      if (IsCollection(resp)) continue;
      if (const auto card = CardPath(bookUrl, resp.href)) delta.changed.push_back({*card, etag->text});
    }
  }
  if (delta.syncToken.empty()) return std::nullopt;
  return delta;
}

std::vector<FetchedCard> DavClient::Fetch(const std::string& bookUrl,
                                          std::span<const std::string> hrefs) {
  std::vector<FetchedCard> cards;
  for (std::size_t at = 0; at < hrefs.size(); at += kBatch) {
    const auto batch = hrefs.subspan(at, std::min(kBatch, hrefs.size() - at));
    const Response r = Send({"REPORT", bookUrl,
                             {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
                             MultigetBody(batch)});
    if (r.status != 207) throw SyncError(StatusText(r.status, "REPORT addressbook-multiget"));
    for (const DavResponse& resp : ParseOrThrow(r).responses) {
      const DavProp* data = resp.Find(kCardDavNs, "address-data");
      const DavProp* etag = resp.Find(kDavNs, "getetag");
      if (!data || !etag) continue;
      if (const auto card = CardPath(bookUrl, resp.href)) cards.push_back({*card, etag->text, data->text});
    }
  }
  return cards;
}

Request DavClient::PutRequest(const std::string& bookUrl, const CardPut& put) const {
  Request request{"PUT", CardUrl(bookUrl, put.href), {{"Content-Type", "text/vcard; charset=utf-8"}}, put.card};
  if (put.ifMatch.empty()) request.headers.emplace_back("If-None-Match", "*");
  else request.headers.emplace_back("If-Match", put.ifMatch);
  request.headers.emplace_back("User-Agent", "Tolvane");
  return request;
}

WriteResult DavClient::PutResult(const Response& r, const CardPut& put) {
  if (r.status == 401) throw SyncError(StatusText(401, "PUT"));
  if (r.status == 412) return {WriteResult::Kind::Changed, {}};
  if (r.status == 404 && !put.ifMatch.empty()) return {WriteResult::Kind::Gone, {}};
  if (!Ok(r.status)) throw SyncError(StatusText(r.status, "PUT"));
  return {WriteResult::Kind::Done, r.Header("etag")};
}

WriteResult DavClient::Put(const std::string& bookUrl, const std::string& href,
                           const std::string& card, const std::string& ifMatch) {
  const CardPut put{href, card, ifMatch};
  return PutResult(t_.Send(PutRequest(bookUrl, put)), put);
}

std::vector<WriteResult> DavClient::PutAll(const std::string& bookUrl, std::span<const CardPut> puts,
                                           const std::function<void(std::size_t)>& answered) {
  constexpr std::size_t kAtOnce = 16;  // answered before the next few go out
  std::vector<WriteResult> results;
  results.reserve(puts.size());
  for (std::size_t at = 0; at < puts.size(); at += kAtOnce) {
    const auto few = puts.subspan(at, std::min(kAtOnce, puts.size() - at));
    std::vector<Request> requests;
    for (const CardPut& put : few) requests.push_back(PutRequest(bookUrl, put));
    const std::vector<Response> answers = t_.SendAll(requests);
    for (std::size_t i = 0; i < few.size(); ++i) results.push_back(PutResult(answers.at(i), few[i]));
    if (answered) answered(results.size());
  }
  return results;
}

WriteResult DavClient::Delete(const std::string& bookUrl, const std::string& href,
                              const std::string& ifMatch) {
  Request request{"DELETE", CardUrl(bookUrl, href), {}, {}};
  if (!ifMatch.empty()) request.headers.emplace_back("If-Match", ifMatch);
  const Response r = Send(std::move(request));
  if (r.status == 412) return {WriteResult::Kind::Changed, {}};
  if (r.status == 404) return {WriteResult::Kind::Gone, {}};
  if (!Ok(r.status)) throw SyncError(StatusText(r.status, "DELETE"));
  return {};
}

}  // namespace tolvane
