#pragma once
// What the file format cannot hold. A field value is one line, so it cannot hold CR or LF;
// the byte 0x1A would end the file for every reader; a field line or notes line beginning
// with "!" and the byte 0xFF would be read as the start of another record.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "contacts/error.h"
#include "contacts/record_kind.h"

namespace tolvane {

enum class Unstorable { LineBreak, EndOfFileMark, MarkerStart };

struct StorageProblem {
  std::size_t field;   // index into the kind's fields; the field count stands for the notes
  const char* name;    // the field's name, or "notes1"
  Unstorable why;
};

// The first field, in file order, that cannot be stored as it is, or nothing.
std::optional<StorageProblem> CheckStorable(RecordKind kind, std::span<const std::string> fields,
                                            std::string_view notes);
inline std::optional<StorageProblem> CheckStorable(const Record& r) {
  return CheckStorable(r.kind, r.fields, r.notes);
}

// Raised by the writers when they are given what cannot be stored; nothing has been written.
class StorageRefused : public Error {
 public:
  explicit StorageRefused(StorageProblem problem)
      : Error(ErrorKind::RefusedText, "text the contact file cannot hold"), problem_(problem) {}
  const StorageProblem& problem() const { return problem_; }

 private:
  StorageProblem problem_;
};

// Throws StorageRefused for the first problem; also refuses a wrong number of fields.
void RequireStorable(const Record& r);

}  // namespace tolvane
