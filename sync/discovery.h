#pragma once
// Finding the address book behind the address the user gave: the address itself, or the
// server's by /.well-known/carddav, current-user-principal and addressbook-home-set.

#include <string>
#include <vector>

#include "sync/dav_client.h"

namespace tolvane {

struct AddressBook {
  std::string url;   // absolute, ending in "/"
  std::string name;  // its display name, or the last part of its path
};

struct Discovery {
  std::vector<AddressBook> books;
  // The book chosen: the only one, or the one named by `book`; empty when there are several
  // and none was named, or the name fits none or several (BooksCalled tells which).
  std::string chosen;
};

// Looks only on the server of `url` and those the client already allows: a step to another
// one is MovedElsewhere. A login in `url` is left out of every address found. Throws
// SyncError when the server answers but holds no address book.
// The books that `book` names: by their display name, or by their path.
std::vector<AddressBook> BooksCalled(const std::vector<AddressBook>& books, const std::string& book);

Discovery FindAddressBooks(DavClient& client, const std::string& url, const std::string& book);

}  // namespace tolvane
