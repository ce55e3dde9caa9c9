#pragma once
// An import's report as text, for the desktop's report window and the command line alike.

#include <string>

#include "exchange/import.h"

namespace tolvane {

// One sentence: "12 contacts imported, 2 skipped as duplicates, 1 refused." (with "would be
// imported" for a dry run).
std::string ImportSummary(const ImportReport& report, bool dryRun = false);
// What the command line says of a contact refused for its letters, after why.
inline constexpr const char* kTransliterateAdvice = "--transliterate writes it in Latin letters";

// A line for each contact changed, skipped, refused or left without a part:
// "refused: cards.vcf, line 14: Пётр: it holds ..."; empty when there is none. With
// `adviseOption`, kTransliterateAdvice follows what a contact refused for its letters holds.
std::string ImportDetails(const ImportReport& report, bool adviseOption);

}  // namespace tolvane
