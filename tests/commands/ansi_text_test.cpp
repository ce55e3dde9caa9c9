// The conversion between the contact file's Windows-1252 bytes and the windows' Unicode text:
// every byte has a character and comes back unchanged, characters outside the code page are
// refused with their place, notes survive the memo, and an entry dialog filled with a record
// and closed with Ok gives back exactly that record, so that an Edit without a change writes
// the same bytes again.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "commands/ansi_text.h"
#include "commands/entry_dialogs.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using testing::PrintTo;

// The characters of the bytes 0x80 to 0x9F in Windows-1252, the five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) standing for the control characters of their value.
const QString kUpperControls = QString::fromUtf8(
    "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
    "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178");

QChar CharOfByte(int b) { return b >= 0x80 && b < 0xA0 ? kUpperControls[b - 0x80] : QChar(char16_t(b)); }

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(AnsiText, EveryByteHasItsCharacterAndComesBack) {
  ASSERT_EQ(kUpperControls.size(), 32);
  const std::string bytes = AllBytes();
  const QString text = FromAnsi(bytes);
  ASSERT_EQ(text.size(), 256);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(text[b], CharOfByte(b));
    EXPECT_EQ(ToAnsi(QString(CharOfByte(b))), std::string(1, static_cast<char>(b)));
  }
  EXPECT_EQ(ToAnsi(text), bytes);
}

TEST(AnsiText, TheUndefinedBytesAreTheControlCharactersOfTheirValue) {
  for (const unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    SCOPED_TRACE(int(b));
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(FromAnsi(byte), QString(QChar(char16_t(b))));
    EXPECT_EQ(ToAnsi(QString(QChar(char16_t(b)))), byte);
  }
}

struct Refused {
  const char* name;
  QString text;
  qsizetype badAt;  // the index of the first character Windows-1252 lacks
};

const Refused kRefused[] = {
    {"LatinExtended", QString::fromUtf8("\u0100"), 0},
    {"AfterGoodCharacters", QString::fromUtf8("caf\u00E9 \u20AC\u0178\u0100x"), 7},
    {"Emoji", QString::fromUtf8("ok \U0001F600"), 3},
    // The C1 controls whose bytes Windows-1252 gives to other characters.
    {"ControlOfTheEuroByte", QString::fromUtf8("\u0080"), 0},
    {"ControlOfTheYDiaeresisByte", QString::fromUtf8("a\u009F"), 1},
    {"ReplacementCharacter", QString::fromUtf8("ab\uFFFD"), 2},
    {"OmegaAfterMicro", QString::fromUtf8("\u00B5\u03A9"), 1},
    {"Cyrillic", QString::fromUtf8("\u00FF\u0416"), 1},
};

class AnsiRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(AnsiRefused, NamesTheFirstCharacterOutsideTheCodePage) {
  const Refused& c = GetParam();
  qsizetype bad = -1;
  EXPECT_EQ(ToAnsi(c.text, &bad), std::nullopt);
  EXPECT_EQ(bad, c.badAt);
  EXPECT_EQ(ToAnsi(c.text), std::nullopt);
  // In the notes, on their second line, the place counts the line break as one character.
  bad = -1;
  EXPECT_EQ(MemoToNotes("x\n" + c.text, &bad), std::nullopt);
  EXPECT_EQ(bad, c.badAt + 2);
}

INSTANTIATE_TEST_SUITE_P(, AnsiRefused, ::testing::ValuesIn(kRefused), testing::ByName());

struct NotesCase {
  const char* name;
  std::string notes;  // as the file holds them: lines joined by CR LF
  QString memo;       // as NotesToMemo gives them to the memo
};

const NotesCase kNotes[] = {
    {"Empty", "", ""},
    {"OneLine", "one line", "one line"},
    {"SeveralLines", "first\r\nsecond\r\nthird", "first\nsecond\nthird"},
    {"EmptyLastLine", "first\r\n", "first\n"},
    {"OnlyEmptyLines", "\r\n\r\n", "\n\n"},
    {"LoneLfInsideALine", "a\nb\r\nc", QString::fromUtf8("a\u2028b\nc")},
    {"LfStartingALine", "a\r\n\nb", QString::fromUtf8("a\n\u2028b")},
    {"LfEndingALine", "a\n\r\nb", QString::fromUtf8("a\u2028\nb")},
    {"NonBreakingSpace", "a\xA0" "b\r\n\xA0", QString::fromUtf8("a\u00A0b\n\u00A0")},
    {"UpperHalf", "\x80\x81\x9D\xFF\r\n\xE9", QString::fromUtf8("\u20AC\u0081\u009D\u00FF\n\u00E9")},
    {"TabAndNul", std::string("a\tb\0c", 5), QString::fromUtf8("a\tb") + QChar(0) + "c"},
    {"MarkerHalves", "!\r\n\xFF!", QString::fromUtf8("!\n\u00FF!")},
};

class NotesText : public ::testing::TestWithParam<NotesCase> {};

TEST_P(NotesText, ConvertBothWays) {
  const NotesCase& c = GetParam();
  EXPECT_EQ(NotesToMemo(c.notes), c.memo);
  EXPECT_EQ(MemoToNotes(c.memo), c.notes);
  // A document's raw text ends paragraphs with U+2029 instead of "\n".
  QString raw = c.memo;
  EXPECT_EQ(MemoToNotes(raw.replace('\n', QChar::ParagraphSeparator)), c.notes);
}

TEST_P(NotesText, SurviveARealMemo) {
  const NotesCase& c = GetParam();
  QPlainTextEdit memo;
  memo.setPlainText(NotesToMemo(c.notes));
  EXPECT_EQ(MemoToNotes(memo.document()->toRawText()), c.notes);
}

INSTANTIATE_TEST_SUITE_P(, NotesText, ::testing::ValuesIn(kNotes), testing::ByName());

// ---- Records through the entry dialogs ----

// Every byte that a field line may hold: all but CR, LF and the end-of-file mark 0x1A.
std::string FieldBytes() {
  std::string bytes;
  for (const char b : AllBytes())
    if (b != '\r' && b != '\n' && b != '\x1A') bytes += b;
  return bytes;
}

// `bytes` rotated to start at its `n`th byte.
std::string Rotated(const std::string& bytes, std::size_t n) {
  n %= bytes.size();
  return bytes.substr(n) + bytes.substr(0, n);
}

// A record of `kind` whose fields hold every field byte, each field starting at another
// byte, and a few short values that come close to what cannot be stored; and notes whose
// lines hold every byte a notes line may hold (the LF too), empty lines and a last empty line.
Record EveryByteRecord(RecordKind kind) {
  const std::string bytes = FieldBytes();
  const std::string edges[] = {"", "!", "!\xFE", "\xFF!", " ", "\xFF"};
  Record record = testing::MakeRecord(kind, {});
  for (std::size_t i = 0; i < record.fields.size(); ++i)
    record.fields[i] = i % 3 == 1 ? edges[i / 3 % std::size(edges)] : Rotated(bytes, 37 * i + 101 * static_cast<std::size_t>(kind));
  const std::string noteBytes = bytes + "\n";
  record.notes = Rotated(noteBytes, 10) + "\r\n\r\n\nstarts with LF\r\n!\r\n" + Rotated(noteBytes, 200) + "\r\n";
  return record;
}

struct KindCase {
  const char* name;
  RecordKind kind;
};
const KindCase kKinds[] = {{"Person", RecordKind::Person}, {"Company", RecordKind::Company}, {"Site", RecordKind::Site}};

class EntryRoundTrip : public ::testing::TestWithParam<KindCase> {};

TEST_P(EntryRoundTrip, OkWithoutAChangeGivesBackTheSameRecord) {
  testing::ModalWatchdog watchdog;  // a refusal would open a message box
  const Record record = EveryByteRecord(GetParam().kind);
  const std::unique_ptr<EntryDialog> dialog = MakeEntryDialog(record.kind, nullptr);
  dialog->SetRecord(record);
  Control<QPushButton>(dialog.get(), "SpeedButton1")->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->record().kind, record.kind);
  EXPECT_EQ(dialog->record().fields, record.fields);
  EXPECT_EQ(dialog->record().notes, record.notes);
}

INSTANTIATE_TEST_SUITE_P(, EntryRoundTrip, ::testing::ValuesIn(kKinds), testing::ByName());

// The same through the Edit command: Ok without a change rewrites info.dat with the bytes it
// held, and info.bak holds them too.
class EditWithoutChange : public testing::FormTest {};

TEST_F(EditWithoutChange, RewritesIdenticalBytes) {
  std::string file;
  for (const KindCase& k : kKinds) file += testing::RecordBytes(EveryByteRecord(k.kind));
  Open(file);
  ASSERT_EQ(model()->rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    form->indexList()->selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    Answer().Click("SpeedButton1");
    form->SpeedButton3Click();
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(Seen().size(), 1);
    EXPECT_EQ(dir.Read("info.dat"), file);
    EXPECT_EQ(dir.Read("info.bak"), file);
  }
}

}  // namespace
}  // namespace tolvane
