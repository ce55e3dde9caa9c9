#pragma once
// Find: the records that hold a text in any field or in their notes, without regard to case or
// accents (the first level of collation.h: "muller" finds "Müller"). info.dat is read once,
// whole, and each search then looks through its bytes on several threads, sixteen at a time: a
// byte can only begin a match when one of its weights is the query's first and the byte after
// it can go on with the query, which tables of bytes and of pairs of bytes say (find_pattern.h). A
// match never spans two lines. Plain C++.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "index/label_table.h"

namespace tolvane {

// The most hits a search gives; the window says when more records match.
inline constexpr std::size_t kFindCap = 1000;

struct FindHit {
  std::size_t k;      // the record's ordinal, counted as the label table counts
  RecordKind kind;
  std::size_t field;  // the first field that matched, in file order; the notes are
                      // Kind(kind).fields.size()
  std::string value;  // that field's value; of the notes, the line that matched. At most
                      // kLabelPartLimit bytes of it, from its start unless the match lies
                      // beyond them
  std::size_t from = 0;        // where `value` begins in the field's value or the line
  bool cutAfter = false;       // the field's value or the line goes on past `value`
  std::size_t matchBegin = 0;  // the match, within `value`
  std::size_t matchEnd = 0;
};

struct FindResult {
  std::vector<FindHit> hits;  // in file order, one per record, at most the cap
  bool more = false;          // more records match than the hits hold
  bool stopped = false;       // the search was called off: the hits are not all there are
};

// The bytes of info.dat, as Find searches them.
class ContactText {
 public:
  // Reads info.dat under the folder's shared lock. Throws IndexMismatch when the file is not
  // the one the list was loaded from (files.seen): the ordinals of the hits would not be the
  // list's. Throws FolderBusy and FileError.
  explicit ContactText(ContactFiles& files);

  // The bytes up to the end-of-file mark 0x1A, if there is one.
  std::string_view bytes() const { return {data_.get(), size_}; }
  // Where the parts that searches share among threads begin: each at a marker line, the first
  // at 0.
  const std::vector<std::size_t>& parts() const { return parts_; }
  // How many records begin in each part.
  const std::vector<std::size_t>& records() const { return records_; }

  // Gives back the memory that holds the bytes.
  struct Unmap {
    std::size_t bytes;
    void operator()(char* data) const;
  };

 private:
  std::unique_ptr<char, Unmap> data_{nullptr, Unmap{0}};
  std::size_t size_ = 0;
  std::vector<std::size_t> parts_, records_;
};

// The records of `text` whose fields or notes hold `query` (Windows-1252) on the first
// level, at most `cap` of them. A query that folds to nothing matches nothing. The search
// ends early, `stopped` set, once `stop` (when given) becomes true.
FindResult FindContacts(const ContactText& text, std::string_view query, std::size_t cap = kFindCap,
                        const std::atomic<bool>* stop = nullptr);

// Puts hits in the order of their records' entries in the list (`labels` names them), as the
// Find window shows them.
void SortInListOrder(std::vector<FindHit>& hits, const LabelTable& labels);

}  // namespace tolvane
