#pragma once
// The WebDAV and CardDAV requests the sync makes, over a DavTransport. Every failure is a
// SyncError whose text says what the server answered.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sync/dav_transport.h"
#include "sync/dav_xml.h"

namespace tolvane {

struct CardEtag {
  std::string href, etag;
};

struct Listing {
  std::vector<CardEtag> cards;
  std::string syncToken;  // empty when the server offers none
};

struct SyncDelta {
  std::vector<CardEtag> changed;
  std::vector<std::string> removed;
  std::string syncToken;
};

struct FetchedCard {
  std::string href, etag, text;
};

// What a PUT or a DELETE gave: done (with the new ETag, when the server told it), or the card
// changed on the server meanwhile (412), or is gone (404 on a DELETE).
struct WriteResult {
  enum class Kind { Done, Changed, Gone } kind = Kind::Done;
  std::string etag;
};

// Every address that the server gives is kept to the servers allowed (its redirects, a
// principal, a home set: else MovedElsewhere) and every card's to the book's folder
// (CardPathInBook): nothing is sent anywhere else.
class DavClient {
 public:
  DavClient(DavTransport& transport, std::vector<std::string> origins = {})
      : t_(transport), origins_(std::move(origins)) {}

  void Allow(const std::string& origin) { origins_.push_back(origin); }
  // `url`, which the server gave in its answer to `from`, when it lies on a server allowed;
  // throws MovedElsewhere otherwise.
  std::string Within(const std::string& from, const std::string& url) const;
  // The card addresses that the server gave outside the book, left alone.
  const std::vector<std::string>& outside() const { return outside_; }

  // PROPFIND of `props` with the given depth. 404 and 405 give nothing; other failures throw.
  std::optional<Multistatus> Propfind(const std::string& url, int depth,
                                      std::span<const XmlName> props);
  // Every card of the address book with its ETag, and the collection's sync token.
  Listing List(const std::string& bookUrl);
  // What changed since `token`; nothing when the server does not offer it or has forgotten
  // the token (the caller lists the book instead).
  std::optional<SyncDelta> ChangesSince(const std::string& bookUrl, const std::string& token);
  // The cards at `hrefs`, in batches; a card that is gone is missing from the result.
  std::vector<FetchedCard> Fetch(const std::string& bookUrl, std::span<const std::string> hrefs);
  // A new card (If-None-Match: *) when `ifMatch` is empty, else a change of that version.
  WriteResult Put(const std::string& bookUrl, const std::string& href, const std::string& card,
                  const std::string& ifMatch);
  // Several PUTs as Put makes them, sent a few at a time so that a transport may keep them in
  // flight together; `answered` is told how many have been answered after each few.
  struct CardPut {
    std::string href, card, ifMatch;
  };
  std::vector<WriteResult> PutAll(const std::string& bookUrl, std::span<const CardPut> puts,
                                  const std::function<void(std::size_t answered)>& answered = {});
  WriteResult Delete(const std::string& bookUrl, const std::string& href, const std::string& ifMatch);

 private:
  Response Send(Request request);
  Request PutRequest(const std::string& bookUrl, const CardPut& put) const;
  static WriteResult PutResult(const Response& r, const CardPut& put);
  // The absolute address of the card `href`, or SyncError when it is outside the book.
  std::string CardUrl(const std::string& bookUrl, const std::string& href) const;
  // The card's path, or nothing (and it is noted) when the server gave it outside the book.
  std::optional<std::string> CardPath(const std::string& bookUrl, const std::string& href);
  DavTransport& t_;
  std::vector<std::string> origins_;
  std::vector<std::string> outside_;
};

// The text of a failure answer: "the server answered 500 Internal Server Error to PUT".
std::string StatusText(int status, const std::string& method);

}  // namespace tolvane
