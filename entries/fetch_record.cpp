#include "entries/fetch_record.h"

#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/read_record.h"
#include "contacts/record_head.h"
#include "index/make_label.h"

namespace tolvane {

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
  // The label is made as the start-up load made it, from the same lines.
  if (LabelOf(HeadOf(kind->digit, record.fields)) != index.table().Label(k)) throw IndexMismatch();
  return record;
}

}  // namespace tolvane
