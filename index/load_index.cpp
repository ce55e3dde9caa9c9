#include "index/load_index.h"

#include <cerrno>

#include "contacts/checked_io.h"
#include "contacts/record_head.h"
#include "index/make_label.h"

namespace tolvane {

void LoadIndex(ContactFiles& files, ContactIndex& index) {
  TextFile& dat = files.dat;
  index.BeginLoad();
  RecordTracker tracker;
  try {
    dat.Bind(files.DataPath());
    int code = dat.OpenRead();
    if (code == ENOENT) {  // no contact file yet: start an empty one
      code = dat.OpenWrite();
      if (!code) code = dat.OpenRead();
    }
    Check(code);
    while (!AtEnd(dat)) {
      if (tracker.Feed(NextLine(dat)) && tracker.Ordinal() > 1) index.Loaded(LabelOf(tracker.Finished()));
    }
    if (tracker.Ordinal() > 0) index.Loaded(LabelOf(tracker.Head()));
    Check(dat.Close());
  } catch (...) {
    // What was read stays loaded: a record counts once its label lines have been read.
    if (index.LabelCount() < tracker.Ordinal() && tracker.HeadComplete())
      index.Loaded(LabelOf(tracker.Head()));
    files.Abandon();
    index.EndLoad();
    throw;
  }
  index.EndLoad();
}

}  // namespace tolvane
