#include "cli/entries.h"

#include "contacts/record_head.h"
#include "contacts/record_walk.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "text/kind_names.h"

namespace tolvane {

bool ReadEntries(ContactFiles& files, ContactIndex& index,
                 const std::function<void(std::size_t k, char digit, const Record* record)>& visit) {
  index.BeginLoad();
  const bool found = ReadShared(files, [&] {
    WalkRecords(files, [&](std::size_t k, char digit, const Record* record) {
      // The label as the start-up load makes it from the record's head.
      index.Loaded(LabelOf(HeadOf(digit, record ? std::span(record->fields)
                                                 : std::span<const std::string>())));
      visit(k, digit, record);
    });
  });
  index.EndLoad();
  return found;
}

const char* KindName(char digit) {
  const KindInfo* kind = KindOfDigit(digit);
  return kind ? KindName(kind->kind) : "unknown";
}

}  // namespace tolvane
