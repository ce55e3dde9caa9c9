#include "index/load_index.h"

#include <cerrno>

#include "contacts/checked_io.h"
#include "contacts/record_head.h"
#include "index/make_label.h"

namespace tolvane {

void LoadIndex(ContactFiles& files, ContactIndex& index) {
  TextFile& dat = files.dat;
  index.BeginLoad();
  try {
    dat.Bind(files.DataPath());
    Check(dat.RecoverAppend());
    int code = dat.OpenRead();
    if (code == ENOENT) {  // no contact file yet: start an empty one
      code = dat.OpenWrite();
      if (!code) code = dat.OpenRead();
    }
    Check(code);
    // Of each record only the marker line and the label lines are read; a record counts once
    // they have been read.
    RecordHead head;
    bool found = false;
    Check(dat.SkipToMarkerLine(found));
    while (found) {
      ReadHead(dat, NextLine(dat), head);
      index.Loaded(LabelOf(head));
      Check(dat.SkipToMarkerLine(found));
    }
    Check(dat.Close());
  } catch (...) {
    files.Abandon();
    index.EndLoad();
    throw;
  }
  index.EndLoad();
}

}  // namespace tolvane
