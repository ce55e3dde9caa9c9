#include "contacts/storable.h"

#include <stdexcept>

#include "contacts/byte_scan.h"
#include "contacts/record_format.h"

namespace tolvane {
namespace {

std::optional<Unstorable> FieldProblem(std::string_view value) {
  if (FindEither(value, kCR, kLF) != std::string_view::npos) return Unstorable::LineBreak;
  if (value.find(kEndOfFileMark) != std::string_view::npos) return Unstorable::EndOfFileMark;
  if (IsMarkerLine(value)) return Unstorable::MarkerStart;
  return std::nullopt;
}

// The notes are read back split at CR (an LF after it belonging to the line end).
std::optional<Unstorable> NotesProblem(std::string_view notes) {
  if (notes.find(kEndOfFileMark) != std::string_view::npos) return Unstorable::EndOfFileMark;
  std::size_t start = 0;
  for (;;) {
    if (IsMarkerLine(notes.substr(start))) return Unstorable::MarkerStart;
    const std::size_t cr = notes.find(kCR, start);
    if (cr == std::string_view::npos) return std::nullopt;
    start = cr + 1;
    if (start < notes.size() && notes[start] == kLF) ++start;
  }
}

}  // namespace

std::optional<StorageProblem> CheckStorable(RecordKind kind, std::span<const std::string> fields,
                                            std::string_view notes) {
  const KindInfo& info = Kind(kind);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (auto why = FieldProblem(fields[i]))
      return StorageProblem{i, i < info.fields.size() ? info.fields[i] : "", *why};
  }
  if (auto why = NotesProblem(notes)) return StorageProblem{fields.size(), kNotesName, *why};
  return std::nullopt;
}

void RequireStorable(const Record& r) {
  if (r.fields.size() != Kind(r.kind).fields.size())
    throw std::invalid_argument("wrong number of fields for the record kind");
  if (auto problem = CheckStorable(r)) throw StorageRefused(*problem);
}

}  // namespace tolvane
