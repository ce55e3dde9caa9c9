#include "exchange/import_summary.h"

#include <utility>

namespace tolvane {
namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ImportSummary(const ImportReport& report, bool dryRun) {
  std::string text = Count(report.imported, "contact", "contacts") +
                     (dryRun ? " would be imported" : " imported");
  if (!report.changed.empty())
    text += ", " + Count(report.changed.size(), "transliterated", "transliterated");
  if (!report.skipped.empty())
    text += ", " + Count(report.skipped.size(), "skipped as a duplicate", "skipped as duplicates");
  if (!report.refused.empty()) text += ", " + Count(report.refused.size(), "refused", "refused");
  return text + ".";
}

std::string ImportDetails(const ImportReport& report, bool adviseOption) {
  const std::pair<const char*, const std::vector<ImportItem>*> groups[] = {
      {"refused", &report.refused},
      {"skipped", &report.skipped},
      {"transliterated", &report.changed},
      {"imported without a part", &report.leftOut},
  };
  std::string text;
  for (const auto& [what, items] : groups) {
    for (const ImportItem& item : *items) {
      text += std::string(what) + ": " + BaseName(item.file) + ", line " + std::to_string(item.line);
      if (!item.name.empty()) text += ": " + item.name;
      text += ": " + item.why;
      if (adviseOption && item.inLatin) text += std::string(" (") + kTransliterateAdvice + ")";
      text += "\n";
    }
  }
  return text;
}

}  // namespace tolvane
