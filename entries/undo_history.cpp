#include "entries/undo_history.h"

#include <algorithm>
#include <string_view>

#include "contacts/index_mismatch.h"
#include "contacts/record_format.h"
#include "contacts/record_head.h"
#include "contacts/write_transaction.h"
#include "index/load_index.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

// The label of a record given as its text, as the list shows it.
std::string LabelOfText(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; at <= text.size(); at = end + kLineEnd.size()) {
    end = text.find(kLineEnd, at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
  }
  const char digit = DigitOf(lines.front());
  lines.erase(lines.begin());
  return LabelOf(HeadOf(digit, lines));
}

// Where the records put in go among the file's: record p of the file after the change follows
// the records kept before it, so it goes in before the j-th record kept, j counting those of
// the result before p that are kept ones; past the last kept record, at the end.
RecordInsertions PlacesOf(const RecordChange& change) {
  RecordInsertions inserted;
  std::size_t putBefore = 0;
  for (const auto& [p, text] : change.after) {
    std::size_t k = p - putBefore++;  // the j-th kept record, counted in the file as it is
    for (const auto& [taken, unused] : change.before)
      if (taken <= k) ++k;
    inserted.emplace(std::min(k, change.countBefore + 1), text);
  }
  return inserted;
}

// The index after a change of one record or an append; any other is read again.
void Follow(ContactFiles& files, ContactIndex& index, const RecordChange& change) {
  const auto before = change.before.begin();
  const auto after = change.after.begin();
  if (change.before.size() == 1 && change.after.empty()) {
    index.Deleted(before->first);
  } else if (change.before.size() == 1 && change.after.size() == 1 && before->first == after->first) {
    index.Edited(after->first, LabelOfText(after->second));
  } else if (change.before.empty() && change.after.size() == 1 &&
             after->first == change.countBefore + 1) {
    index.Added(LabelOfText(after->second));
  } else {
    ReadIndex(files, index);
  }
}

}  // namespace

RecordChange RecordChange::Reversed() const {
  return {kind, label, after, before, countAfter, countBefore, undoable};
}

void ApplyChange(ContactFiles& files, ContactIndex& index, const RecordChange& change) {
  WriteTransaction write(files, {IfChanged::GoOn});
  if (write.fileChanged()) {
    ReadIndex(files, index);
    files.notices.push_back({Notice::Kind::Reloaded});
  }
  RecordChanges changes;
  for (const auto& [k, text] : change.before) changes.emplace(k, std::nullopt);
  RewriteRules rules{IndexCheck(change.countBefore)};
  rules.inserted = PlacesOf(change);
  rules.expected = change.before;
  try {
    write.Rewrite(changes, rules);
  } catch (const IndexMismatch&) {
    throw UndoRefused();
  }
  Follow(files, index, change);
}

void UndoHistory::Push(RecordChange change) {
  undone_.clear();
  if (!change.undoable) {
    done_.clear();
    return;
  }
  done_.push_back(std::move(change));
}

void UndoHistory::Undo(ContactFiles& files, ContactIndex& index) {
  if (done_.empty()) return;
  ApplyChange(files, index, done_.back().Reversed());
  undone_.push_back(std::move(done_.back()));
  done_.pop_back();
}

void UndoHistory::Redo(ContactFiles& files, ContactIndex& index) {
  if (undone_.empty()) return;
  ApplyChange(files, index, undone_.back());
  done_.push_back(std::move(undone_.back()));
  undone_.pop_back();
}

}  // namespace tolvane
