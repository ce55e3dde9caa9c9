#include "index/fetch_record.h"

#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/read_record.h"
#include "contacts/record_head.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

// The label a reader of the file finds for a record with these fields: the label lines are
// cut short by a marker line among them.
std::string LabelAsLoaded(char digit, const std::vector<std::string>& fields) {
  RecordTracker tracker;
  tracker.Feed(std::string("!\xFF") + digit);
  for (const std::string& value : fields)
    if (tracker.Feed(value) || tracker.HeadComplete()) break;
  return LabelOf(tracker.Ordinal() == 1 ? tracker.Head() : tracker.Finished());
}

}  // namespace

std::optional<Record> FetchRecord(ContactFiles& files, const ContactIndex& index, std::size_t k) {
  const std::string digit = LocateRecord(files, k);
  const KindInfo* kind = digit.empty() ? nullptr : KindOfDigit(digit[0]);
  if (!kind) {
    Check(files.dat.Close());
    // Such a record has the empty label: another label means the file changed under the index.
    if (!index.table().Label(k).empty()) throw IndexMismatch();
    return std::nullopt;
  }
  Record record{kind->kind, ReadFixedFields(files, kind->digit), ReadNotes(files)};
  Check(files.dat.Close());
  if (LabelAsLoaded(kind->digit, record.fields) != index.table().Label(k)) throw IndexMismatch();
  return record;
}

}  // namespace tolvane
