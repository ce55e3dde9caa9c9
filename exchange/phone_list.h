#pragma once
// The phone and address list that Print lays on pages and `export --pdf` writes: a heading
// with the book's name and the date, then for each entry, sorted as the list is, a line with
// its label, phone numbers and e-mail address and, when it has one, a line below with its
// address. Plain data in UTF-8, so that the desktop's printer and the command line's PDF are
// laid out from the same lines by the same painter.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "index/sorted_index.h"

namespace tolvane {

struct PhoneListLine {
  enum class Kind { Entry, Address };
  Kind kind = Kind::Entry;
  // Entry: the label, then the phone numbers and the e-mail address that are set (a Site's web
  // address in place of both). Address: street, apartment, "zip city", state and country that
  // are set, in that order.
  std::vector<std::string> parts;
  bool operator==(const PhoneListLine&) const = default;
};

struct PhoneList {
  std::string book;  // the heading's name of the address book
  std::string date;  // the heading's date
  std::vector<PhoneListLine> lines;  // an Address line follows its Entry line
};

// The lines of one record labelled `label`, both Windows-1252 as the file holds them.
std::vector<PhoneListLine> PhoneListLines(const Record& record, std::string_view label);

// The list of the records that `recordOf` gives for the ordinals of `list`, in the list's
// order; an ordinal that it gives nullptr for is left out.
PhoneList MakePhoneList(std::string book, std::string date, const SortedIndex& list,
                        const std::function<const Record*(std::size_t k)>& recordOf);

// The name the heading gives the address book: its folder's.
std::string BookName(const ContactFiles& files);
// Today's date as the heading gives it: YYYY-MM-DD, local time.
std::string Today();

// What turns a list into the bytes of a PDF file: the desktop's painter, which the program
// hands to the command line, which has no Qt of its own.
using PdfMaker = std::function<std::string(const PhoneList&)>;

}  // namespace tolvane
