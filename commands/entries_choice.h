#pragma once
// Which entries Print and Export take: all of them, the selected one (offered only while one is
// selected) or the Find window's hits (offered only from the Find window, which then is open).

#include <QComboBox>
#include <cstddef>
#include <vector>

namespace tolvane {

struct ChosenEntries {
  std::size_t selected = 0;                        // the selected entry's ordinal; 0 for none
  const std::vector<std::size_t>* hits = nullptr;  // the Find window's, when it is open
};

// The names of the choices, as the "Entries" box lists them, in the order of EntriesChoice.
inline constexpr const char* kAllEntries = "All entries";
inline constexpr const char* kSelectedEntry = "Selected entry";
inline constexpr const char* kFindResults = "Find results";
enum EntriesChoice { kAll, kSelected, kHits };

// The "Entries" box: the choices not offered disabled, the hits chosen when there are some.
QComboBox* MakeEntriesBox(QWidget* parent, const ChosenEntries& entries);

// Record k's mark for the choice `choice`, for records 1 to `records`: all of them, the selected
// one or the hits.
std::vector<char> ChosenRecords(const ChosenEntries& entries, int choice, std::size_t records);

}  // namespace tolvane
