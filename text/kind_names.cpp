#include "text/kind_names.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr const char* kNames[] = {"Person", "Company", "Site"};  // in RecordKind order

char Lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const char* KindName(RecordKind kind) { return kNames[static_cast<int>(kind) - 1]; }

const KindInfo* KindNamed(std::string_view name) {
  for (const KindInfo& kind : Kinds()) {
    const std::string_view own = KindName(kind.kind);
    if (std::equal(own.begin(), own.end(), name.begin(), name.end(),
                   [](char a, char b) { return Lowered(a) == Lowered(b); }))
      return &kind;
  }
  return nullptr;
}

std::string KindNamesListed() {
  std::string text;
  const auto kinds = Kinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) text += i + 1 == kinds.size() ? " or " : ", ";
    text += KindName(kinds[i].kind);
  }
  return text;
}

}  // namespace tolvane
