#pragma once
// The window's history of its own changes to info.dat, to be undone and redone in turn.
//
// A change is the records it took out and those it put in, each by its place and as the file
// holds it: Add puts one in at the end, Delete takes one out, Edit takes one out and puts its
// new version in at the same place; an import, a merge of duplicates or a sync may take out
// and put in many. Undoing it is the reverse change, redoing it the change again, each through
// the one write transaction, keeping the old file as info.bak as the user's own changes do. A
// change is made only where the file is as the history left it: as many records, and every
// record it takes out byte for byte as expected at its place. Otherwise it is refused
// (UndoRefused) with nothing written and the history as it was.

#include <cstddef>
#include <string>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/error.h"
#include "contacts/rewrite.h"
#include "index/contact_index.h"

namespace tolvane {

enum class ChangeKind { Add, Delete, Edit, Import, Merge, Sync };

struct RecordChange {
  ChangeKind kind = ChangeKind::Edit;
  std::string label;  // what the menu names: the entry's label, or an imported file's name
  // The records taken out, by their ordinals in the file before the change, and those put
  // in, by theirs in the file after it; each in RecordTexts' form.
  RecordTexts before, after;
  std::size_t countBefore = 0, countAfter = 0;  // the file's records before and after it
  // False when a record it took out was too large to keep (kLargestTaken): it cannot be
  // undone, and it ends the history, whose places it moved.
  bool undoable = true;

  // The change that takes it back.
  RecordChange Reversed() const;
};

// An undo or a redo whose records are no longer as the history left them.
class UndoRefused : public Error {
 public:
  UndoRefused() : Error(ErrorKind::ChangedOutside, "the entries were changed since") {}
};

// Makes `change` on info.dat, which must hold change.countBefore records and, at each place
// of change.before, that record's text; then brings `index` in step. The file is looked at
// even when another program changed it (the index is read again first): only the change's own
// records must be as it expects. Throws UndoRefused, with nothing written, when they are not;
// besides, the errors of the write transaction.
void ApplyChange(ContactFiles& files, ContactIndex& index, const RecordChange& change);

class UndoHistory {
 public:
  // A change made in this window; it ends what could be redone, and one that is not undoable
  // all there was.
  void Push(RecordChange change);
  // What Undo and Redo would take back or make again; nullptr for nothing.
  const RecordChange* NextUndo() const { return done_.empty() ? nullptr : &done_.back(); }
  const RecordChange* NextRedo() const { return undone_.empty() ? nullptr : &undone_.back(); }
  // Each changes the history only once its change is made.
  void Undo(ContactFiles& files, ContactIndex& index);
  void Redo(ContactFiles& files, ContactIndex& index);

 private:
  std::vector<RecordChange> done_, undone_;
};

}  // namespace tolvane
