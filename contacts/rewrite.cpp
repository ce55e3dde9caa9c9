#include "contacts/rewrite.h"

#include <stdexcept>

#include "contacts/checked_io.h"
#include "contacts/index_mismatch.h"
#include "contacts/storable.h"

namespace tolvane {

Rewrite::Rewrite(Rewrite&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)), count_(other.count_) {}

Rewrite::~Rewrite() {
  if (files_) files_->Abandon();  // neither change was made: the old info.bak stays
}

template <typename OnRecordK>
WriteOutcome Rewrite::WriteBack(std::size_t k, OnRecordK onRecordK) {
  if (!files_) throw std::logic_error("a rewrite makes one change");
  ContactFiles& files = *std::exchange(files_, nullptr);
  return WithFiles(files, [&] {
    TextFile& dat = files.dat;
    TextFile& bak = files.bak;
    Check(dat.CheckReplaceable());  // an info.dat that cannot be replaced keeps the old backup
    Check(bak.OpenRead());          // puts the copy in place of the old backup first
    Check(dat.OpenReplace());
    bool found = false;
    Check(bak.CopyToMarkerLine(dat, found));  // lines before the first record
    std::size_t ordinal = 0;
    while (found) {
      if (++ordinal == k) {
        onRecordK(bak, dat);
        Check(bak.SkipToMarkerLine(found));
      } else {
        Check(bak.TakeLine(nullptr, 0, &dat));  // the marker line, as it is
        Check(bak.CopyToMarkerLine(dat, found));
      }
    }
    // info.bak is the copy just made: any other count means it changed under us.
    if (ordinal != count_ || k < 1 || k > count_) throw IndexMismatch();
    Check(bak.Close());
    WriteOutcome outcome;
    if (const int r = dat.Close()) {
      if (!dat.changed()) throw FileError(r);
      outcome.flushError = r;
    }
    return outcome;
  });
}

WriteOutcome Rewrite::DeleteRecord(std::size_t k) {
  return WriteBack(k, [](TextFile& bak, TextFile&) { Check(bak.TakeLine(nullptr, 0, nullptr)); });
}

WriteOutcome Rewrite::ReplaceRecord(std::size_t k, const Record& body) {
  if (files_) {
    try {
      RequireStorable(body);
    } catch (...) {
      files_->Abandon();  // before info.bak is touched
      files_ = nullptr;
      throw;
    }
  }
  return WriteBack(k, [&](TextFile& bak, TextFile& dat) {
    std::string marker;
    Check(bak.TakeLine(&marker, 3, &dat));  // written back exactly as it was
    if (KindOfDigit(DigitOf(marker)) != &Kind(body.kind)) throw IndexMismatch();
    for (const std::string& value : body.fields) Check(dat.WriteLine(value));
    Check(dat.WriteLine(body.notes));
  });
}

Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check) {
  return WithFiles(files, [&] {
    TextFile& dat = files.dat;
    TextFile& bak = files.bak;
    dat.Bind(files.DataPath());
    bak.Bind(files.BackupPath());
    Check(dat.OpenRead());
    Check(bak.OpenReplace());
    bool found = false;
    Check(dat.CopyToMarkerLine(bak, found));  // lines before the first record
    std::size_t count = 0;
    bool matches = false;
    RecordHead head;
    std::string marker;
    while (found) {
      marker.clear();
      Check(dat.TakeLine(&marker, 3, &bak));
      if (++count == check.ordinal()) {
        ReadHead(dat, marker, head, &bak);
        matches = check.Matches(head);
      }
      Check(dat.CopyToMarkerLine(bak, found));
    }
    if (!matches || count != check.count()) throw IndexMismatch();
    Check(dat.Close());
    return Rewrite(files, count);
  });
}

}  // namespace tolvane
