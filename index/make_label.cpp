#include "index/make_label.h"

namespace tolvane {

std::string MakeLabel(RecordKind kind, std::string_view first, std::string_view second,
                      std::string_view third) {
  first = first.substr(0, kLabelPartLimit);
  second = second.substr(0, kLabelPartLimit);
  third = third.substr(0, kLabelPartLimit);
  if (kind != RecordKind::Person) return std::string(first);
  const std::string_view last = first, given = second, nick = third;
  std::string label(last);
  if (!last.empty() && !given.empty()) label += ", ";
  label += given;
  if (label.empty()) return std::string(nick);
  if (!nick.empty()) label.append("  (").append(nick).append(")");
  return label;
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
