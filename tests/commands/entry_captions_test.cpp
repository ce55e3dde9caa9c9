// The entry dialogs' labels: each is one of the View window's captions (text/captions.h) or one
// of the dialogs' own, never the same words written again; every field and the notes of every
// kind is named by its label; every caption of either table is shown somewhere.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <set>
#include <string>

#include "commands/entry_dialogs.h"
#include "support/form_fixture.h"
#include "text/captions.h"
#include "text/info_phrases.h"

namespace tolvane {
namespace {

template <typename List>
bool Holds(const List& list, const char* text) {
  return std::find(std::begin(list), std::end(list), text) != std::end(list);
}

TEST(EntryCaptions, EveryLabelIsASharedCaptionOrOneOfTheDialogsOwn) {
  for (const KindInfo& kind : Kinds())
    for (const ControlSpec& c : EntryLayout(kind.kind))
      if (c.type == ControlType::Label)
        EXPECT_TRUE(Holds(caption::kAll, c.text) || Holds(EntryOnlyCaptions(), c.text))
            << kind.digit << ": \"" << c.text << "\" is written in the layout itself";
}

// Words that View says too come from the shared table, not from a copy in the dialogs' own.
TEST(EntryCaptions, TheDialogsOwnAreWordsThatNoSharedCaptionSays) {
  const std::set<std::string> shared(std::begin(caption::kAll), std::end(caption::kAll));
  std::set<std::string> own;
  for (const char* text : EntryOnlyCaptions()) {
    EXPECT_EQ(shared.count(text), 0u) << text;
    EXPECT_TRUE(own.insert(text).second) << text << " is there twice";
  }
}

TEST(EntryCaptions, EveryCaptionOfBothTablesIsShown) {
  std::set<const char*> used;
  for (const KindInfo& kind : Kinds()) {
    for (const ControlSpec& c : EntryLayout(kind.kind))
      if (c.type == ControlType::Label) used.insert(c.text);
    const Record empty{kind.kind, std::vector<std::string>(kind.fields.size()), {}};
    for (const InfoRow& row : InfoRows(empty)) used.insert(row.caption);
  }
  for (const char* text : caption::kAll) EXPECT_EQ(used.count(text), 1u) << text;
  for (const char* text : EntryOnlyCaptions()) EXPECT_EQ(used.count(text), 1u) << text;
}

// The label made before an edit names it, unless the table names the edit itself (the three
// nicknames, which share a label); every field and the notes have a name, in the real dialog
// as in its table.
TEST(EntryCaptions, EveryFieldOfEveryKindIsNamedByItsLabel) {
  for (const KindInfo& kind : Kinds()) {
    const auto dialog = MakeEntryDialog(kind.kind, nullptr);
    std::vector<const char*> named(kind.fields.begin(), kind.fields.end());
    named.push_back(kNotesName);
    for (const char* field : named) {
      const auto layout = EntryLayout(kind.kind);
      const auto edit = std::find_if(layout.begin(), layout.end(), [&](const ControlSpec& c) {
        return (c.type == ControlType::Edit || c.type == ControlType::Memo) && std::string_view(c.name) == field;
      });
      ASSERT_NE(edit, layout.end()) << kind.digit << ": " << field;
      const auto label = std::find_if(std::make_reverse_iterator(edit), layout.rend(),
                                      [](const ControlSpec& c) { return c.type == ControlType::Label; });
      ASSERT_NE(label, layout.rend()) << kind.digit << ": " << field;
      const char* name = *edit->text ? edit->text : label->text;
      EXPECT_EQ(Control<QWidget>(dialog.get(), field)->accessibleName(), QString::fromLatin1(name))
          << kind.digit << ": " << field;
    }
  }
}

}  // namespace
}  // namespace tolvane
