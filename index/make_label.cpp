#include "index/make_label.h"

#include <cstring>

namespace tolvane {

std::size_t WriteLabel(RecordKind kind, std::string_view first, std::string_view second,
                       std::string_view third, char* out) {
  char* p = out;
  auto put = [&p](std::string_view part) {
    part = part.substr(0, kLabelPartLimit);
    if (!part.empty()) std::memcpy(p, part.data(), part.size());
    p += part.size();
  };
  if (kind != RecordKind::Person) {
    put(first);
  } else {
    const std::string_view last = first, given = second, nick = third;
    put(last);
    if (!last.empty() && !given.empty()) put(", ");
    put(given);
    if (p == out) {
      put(nick);
    } else if (!nick.empty()) {
      put("  (");
      put(nick);
      put(")");
    }
  }
  return static_cast<std::size_t>(p - out);
}

std::string MakeLabel(RecordKind kind, std::string_view first, std::string_view second,
                      std::string_view third) {
  char label[kLabelLimit];
  return std::string(label, WriteLabel(kind, first, second, third, label));
}

std::string MakeLabel(const Record& record) {
  const auto& f = record.fields;
  auto field = [&](std::size_t i) { return i < f.size() ? std::string_view(f[i]) : std::string_view(); };
  return MakeLabel(record.kind, field(0), field(1), field(2));
}

std::string LabelOf(const RecordHead& head) {
  const KindInfo* kind = KindOfDigit(head.digit);
  if (!kind) return {};
  return MakeLabel(kind->kind, head.labels[0], head.labels[1], head.labels[2]);
}

}  // namespace tolvane
