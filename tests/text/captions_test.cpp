// The View window's captions, which `tolvane show` prints too: each row's caption is one of the
// shared captions, the shared captions are told apart by their words, and every field of every
// kind is shown in some row.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "text/captions.h"
#include "text/info_phrases.h"

namespace tolvane {
namespace {

bool IsShared(const char* text) {
  return std::find(std::begin(caption::kAll), std::end(caption::kAll), text) != std::end(caption::kAll);
}

Record Empty(RecordKind kind) { return {kind, std::vector<std::string>(Kind(kind).fields.size()), {}}; }

TEST(ViewCaptions, EveryRowsCaptionIsOneOfTheSharedCaptions) {
  for (const KindInfo& kind : Kinds())
    for (const InfoRow& row : InfoRows(Empty(kind.kind)))
      EXPECT_TRUE(IsShared(row.caption)) << kind.digit << ": \"" << row.caption << "\" is written elsewhere";
}

TEST(ViewCaptions, SharedCaptionsAreEachOnceByTheirWords) {
  std::set<std::string> words(std::begin(caption::kAll), std::end(caption::kAll));
  EXPECT_EQ(words.size(), std::size(caption::kAll));
}

// A field that no row shows would be a value that View hides.
TEST(ViewCaptions, EveryFieldOfEveryKindIsShownInARow) {
  for (const KindInfo& kind : Kinds()) {
    for (std::size_t i = 0; i < kind.fields.size(); ++i) {
      Record r = Empty(kind.kind);
      r.fields[i] = "Qz";
      const std::vector<InfoRow> rows = InfoRows(r);
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                              [](const InfoRow& row) { return row.text.find("Qz") != std::string::npos; }))
          << kind.digit << ": " << kind.fields[i];
    }
  }
}

}  // namespace
}  // namespace tolvane
