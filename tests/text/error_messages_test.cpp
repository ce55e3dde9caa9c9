// The error table: every kind of error, and its one message for the desktop's error box, for the
// desktop's windows that name their files, and for the command line.
#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

#include "contacts/file_error.h"
#include "contacts/folder.h"
#include "contacts/folder_lock.h"
#include "contacts/index_mismatch.h"
#include "contacts/storable.h"
#include "text/error_messages.h"

namespace tolvane {
namespace {

// Every field keeps its default: a desktop window that changes the book, names no files and has
// not loaded the list again. File errors therefore come out in their short UserText() words.
const Audience kErrorBox{};                       // Add, Delete, Edit, the start-up
// fileUse and bookUse stay at Read, so the windows column below says "cannot read" whichever file
// failed.
const Audience kFileWindows{.namesFiles = true};  // Find, Import, Export, Sync

// One error and the exact text expected for the three audiences. The error is held as an
// exception_ptr so that unrelated types, even a thrown int, fit in one array.
struct Row {
  const char* name;
  std::exception_ptr error;
  ErrorKind kind;
  std::string box, windows, commandLine;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without
// it a failing test would print the row as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Shared by the three columns, because the busy message takes nothing from the audience.
const std::string kBusy =
    "Another program is changing the contact file, so nothing was changed. Please try again in a "
    "moment.";
// The desktop's words when the command would have changed the file; with changing = false the "so
// nothing was changed" part goes, as the View test below checks.
const std::string kChanged =
    "The contact file was changed outside Tolvane, so nothing was changed. The list has been "
    "loaded again from the file.";
// On the desktop a RefusedText error leaves MessageFor's switch and gets the unexpected-error
// sentence, with the exception's what() in the parentheses.
const std::string kRefusedOnTheDesktop =
    "The command could not be finished (text the contact file cannot hold).";
// Starts with the full stop because it is joined on right after the field's name, as in "(in
// lastname1)".
const std::string kChangeAndRunAgain = ". Change that text where it comes from, and run the command again.";

// Built at run time from the strings above, so it must stay below them: within one source file,
// such objects are initialized in the order they are defined. The two OwnFile rows cover both
// branches of the naming rule: "/b/info.bak" already ends in "/info.bak", so the name is not
// repeated, while "/e/to-bak" does not, so "info.bak" is added.
const Row kTable[] = {
    {"FileWithPath", std::make_exception_ptr(FileError(-EACCES, "out.vcf")), ErrorKind::File,
     "File access denied.",
     "Tolvane cannot read out.vcf in the current folder: permission denied. Make the file "
     "readable, or choose another file.",
     "out.vcf may not be read or written here: permission denied."},
    {"FileWithoutPath", std::make_exception_ptr(FileError(-EIO)), ErrorKind::File, "I/O error 5.",
     "Tolvane cannot read the file: the disk failed to read or write it. Check the disk, or "
     "choose another folder.",
     "The disk failed to read or write the file."},
    {"FileNotPlain", std::make_exception_ptr(FileError(kNotPlainFile, "pipe.vcf")), ErrorKind::File,
     "File access denied.",
     "Tolvane cannot read pipe.vcf in the current folder: it is not a plain file (it is a FIFO, a "
     "socket or a device). Choose a plain file.",
     "pipe.vcf is not a plain file (it is a FIFO, a socket or a device)."},
    {"OwnFileByName", std::make_exception_ptr(OwnFileRefused("/b/info.bak", "info.bak")),
     ErrorKind::OwnFile, "I/O error 17.",
     "/b/info.bak is the address book's own file: choose another file.",
     "/b/info.bak is the address book's own file: choose another file."},
    {"OwnFileByLink", std::make_exception_ptr(OwnFileRefused("/e/to-bak", "info.bak")),
     ErrorKind::OwnFile, "I/O error 17.",
     "/e/to-bak is the address book's own file info.bak: choose another file.",
     "/e/to-bak is the address book's own file info.bak: choose another file."},
    {"ChangedOutside", std::make_exception_ptr(IndexMismatch()), ErrorKind::ChangedOutside, kChanged,
     kChanged,
     "The contact file was changed outside Tolvane while the command ran, so nothing was changed. "
     "Please run the command again."},
    {"FolderBusy", std::make_exception_ptr(FolderBusy()), ErrorKind::FolderBusy, kBusy, kBusy, kBusy},
    // The desktop's windows refuse such text before a command runs: unforeseen there.
    {"RefusedLineBreak",
     std::make_exception_ptr(StorageRefused({0, "lastname1", Unstorable::LineBreak})),
     ErrorKind::RefusedText, kRefusedOnTheDesktop, kRefusedOnTheDesktop,
     "A contact was not stored, and nothing was changed: it holds a line break where the file "
     "cannot hold one (in lastname1)" + kChangeAndRunAgain},
    {"RefusedEndMarkInNotes",
     std::make_exception_ptr(StorageRefused({18, kNotesName, Unstorable::EndOfFileMark})),
     ErrorKind::RefusedText, kRefusedOnTheDesktop, kRefusedOnTheDesktop,
     "A contact was not stored, and nothing was changed: it holds the character 0x1A, which ends "
     "the file (in notes1)" + kChangeAndRunAgain},
    {"RefusedMarker",
     std::make_exception_ptr(StorageRefused({1, "firstname1", Unstorable::MarkerStart})),
     ErrorKind::RefusedText, kRefusedOnTheDesktop, kRefusedOnTheDesktop,
     "A contact was not stored, and nothing was changed: a line of it begins with \"!\" and "
     "\"\xC3\xBF\", which would begin another record (in firstname1)" + kChangeAndRunAgain},
    {"OutOfMemory", std::make_exception_ptr(std::bad_alloc()), ErrorKind::OutOfMemory,
     "There was not enough memory to finish the command.",
     "There was not enough memory to finish the command.",
     "There was not enough memory to finish the command."},
    {"Unexpected", std::make_exception_ptr(std::runtime_error("gremlin")), ErrorKind::Unexpected,
     "The command could not be finished (gremlin).", "The command could not be finished (gremlin).",
     "The command could not be finished (gremlin)."},
    {"NotAStandardException", std::make_exception_ptr(7), ErrorKind::Unexpected,
     "The command could not be finished (unknown error).",
     "The command could not be finished (unknown error).",
     "The command could not be finished (unknown error)."},
};

// Holds no state; it only carries the Row parameter, so both TEST_P bodies below run once for each
// row of kTable.
class ErrorTable : public ::testing::TestWithParam<Row> {};

// Goes through the exception_ptr overload, the one that also takes errors not derived from Error.
TEST_P(ErrorTable, EachKindHasItsMessageForEachAudience) {
  const Row& row = GetParam();
  // The kind is checked for foreign exceptions too: std::bad_alloc must give OutOfMemory, and the
  // thrown int Unexpected.
  EXPECT_EQ(KindOf(row.error), row.kind);
  EXPECT_EQ(MessageFor(row.error, kErrorBox), row.box);
  EXPECT_EQ(MessageFor(row.error, kFileWindows), row.windows);
  EXPECT_EQ(MessageFor(row.error, kCommandLine), row.commandLine);
}

// MessageFor has two overloads, and a caller that has caught an Error may use either. This keeps
// them in agreement for the three audiences.
TEST_P(ErrorTable, AnErrorSaysWhatItsExceptionPointerSays) {
  try {
    // Rethrowing and catching by reference keeps the error's dynamic type, which MessageFor relies
    // on when it casts an Error to FileError or StorageRefused by its kind.
    std::rethrow_exception(GetParam().error);
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), GetParam().kind);
    for (const Audience& to : {kErrorBox, kFileWindows, kCommandLine})
      EXPECT_EQ(MessageFor(e, to), MessageFor(GetParam().error, to));
  } catch (...) {  // no Error: std::bad_alloc and the rest
    // Also catches a class that no longer derives from Error: a FileError landing here would have
    // kind File and fail.
    EXPECT_TRUE(GetParam().kind == ErrorKind::OutOfMemory || GetParam().kind == ErrorKind::Unexpected);
  }
}

// The empty first argument leaves the suite without a prefix. The row's name becomes the end of
// the test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, ErrorTable, ::testing::ValuesIn(kTable),
                         [](const auto& info) { return std::string(info.param.name); });

// What the desktop says after the command: View and Find change nothing; after an unforeseen
// failure the list has been loaded again, and the box says so.
TEST(ErrorMessages, TheDesktopSaysWhatTheCommandWasAndWhatWasLoadedAgain) {
  // Both flags differ from kErrorBox, so one audience shows which messages heed changing, which
  // heed reloaded and which neither.
  const Audience view{.changing = false, .reloaded = true};
  EXPECT_EQ(MessageFor(std::make_exception_ptr(IndexMismatch()), view),
            "The contact file was changed outside Tolvane. The list has been loaded again from the file.");
  // Begins with a space because it follows the full stop of the sentence before it.
  const std::string reloaded = " The contact file is whole; the list has been loaded again from it.";
  EXPECT_EQ(MessageFor(std::make_exception_ptr(std::bad_alloc()), view),
            "There was not enough memory to finish the command." + reloaded);
  EXPECT_EQ(MessageFor(std::make_exception_ptr(std::runtime_error("gremlin")), view),
            "The command could not be finished (gremlin)." + reloaded);
  // StorageRefused has a kind of its own, yet on the desktop it is worded as unforeseen, so it
  // gets the reloaded sentence as well.
  EXPECT_EQ(MessageFor(std::make_exception_ptr(StorageRefused({0, "lastname1", Unstorable::LineBreak})), view),
            "The command could not be finished (text the contact file cannot hold)." + reloaded);
  // The words of the other kinds do not depend on it.
  EXPECT_EQ(MessageFor(std::make_exception_ptr(FileError(-ENOENT, "x")), view), "File not found.");
  // The busy text keeps "so nothing was changed" even for a command that changes nothing.
  EXPECT_EQ(MessageFor(std::make_exception_ptr(FolderBusy()), view), kBusy);
}

// code() keeps the sign it was given, a negative errno, while errnum() gives the positive errno,
// or 0 when there is none.
TEST(ErrorMessages, AnErrorCarriesItsCodeErrnoAndPath) {
  const FileError denied(-EACCES, "out.vcf");
  EXPECT_EQ(denied.kind(), ErrorKind::File);
  EXPECT_EQ(denied.code(), -EACCES);
  EXPECT_EQ(denied.errnum(), EACCES);
  EXPECT_EQ(denied.path(), "out.vcf");
  // A handle's own code is no errno.
  EXPECT_EQ(FileError(kNotPlainFile).errnum(), 0);
  EXPECT_EQ(FileError(kNotOpenForInput).errnum(), 0);
  // With errnum() at 0 for both handle codes, code() is what still tells them apart.
  EXPECT_EQ(FileError(kNotPlainFile).code(), kNotPlainFile);
  // A kind that is no failure of a file has neither.
  const IndexMismatch changed;
  EXPECT_EQ(changed.errnum(), 0);
  EXPECT_EQ(changed.code(), 0);
  EXPECT_EQ(changed.path(), "");
  const OwnFileRefused own("/b/info.bak", "info.bak");
  // The constructor is given no code, yet the error carries EEXIST; that is the 17 in the table's
  // "I/O error 17.".
  EXPECT_EQ(own.errnum(), EEXIST);
  // The path is the one the user chose, not the name of the own file it stands for.
  EXPECT_EQ(own.path(), "/b/info.bak");
}

}  // namespace
}  // namespace tolvane
