// What the main window's error box says of every kind of error: each raised where a command
// meets the disk, the box shows the table's words for that command (MessageFor), and the window
// goes on with the list whole.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/messages.h"
#include "support/error_cases.h"
#include "support/faulty_fs.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"
#include "support/throwing_fs.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

const std::string kFile = RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite());
const QStringList kRows{"Acme", "Manuals"};

// View and Find change nothing; Find names the files it reads. After an unforeseen failure the
// list has been loaded again.
const Audience kView{.changing = false, .reloaded = true};
const Audience kFind{.namesFiles = true, .changing = false, .reloaded = true};

class ErrorBox : public FormTest {
 protected:
  void SetUp() override { Open(kFile); }
  // What the box said when `command` met `error` at the first file it opened.
  QString BoxOf(const std::exception_ptr& error, void (TForm1::*command)()) {
    Select("Acme");
    BoxSeen box;
    Answer().Then(ReadBox(&box));
    ThrowingOpen fs(error);
    {
      ScopedFileSystem scoped(&fs);
      EXPECT_NO_THROW((form.get()->*command)());
    }
    EXPECT_TRUE(fs.thrown());
    EXPECT_EQ(Seen().size(), 1);  // the box alone: no window of the command, no second box
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.title, "Tolvane");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(dir.Read("info.dat"), kFile);
    EXPECT_EQ(Rows(), kRows);
    return box.text;
  }
};

TEST_F(ErrorBox, ShowsTheTablesWordsForEveryKind) {
  for (const ErrorCase& c : EveryKindOfError()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoxOf(c.error, &TForm1::SpeedButton4Click), ErrorText(c.error, kView)) << "View";
    EXPECT_EQ(BoxOf(c.error, &TForm1::FindClick), ErrorText(c.error, kFind)) << "Find";
  }
}

// The words the desktop has always shown: the error box's short words after View, the plain
// words naming the file after Find.
TEST_F(ErrorBox, ViewAndFindSayTheirOwnWords) {
  const auto denied = std::make_exception_ptr(FileError(-EACCES, "/x/info.dat"));
  EXPECT_EQ(BoxOf(denied, &TForm1::SpeedButton4Click), "File access denied.");
  EXPECT_EQ(BoxOf(denied, &TForm1::FindClick),
            "Tolvane cannot read info.dat in the folder x: permission denied. Make the file "
            "readable, or choose another file.");
  const auto changed = std::make_exception_ptr(IndexMismatch());
  for (auto command : {&TForm1::SpeedButton4Click, &TForm1::FindClick})
    EXPECT_EQ(BoxOf(changed, command), ChangedOutsideText(false));
  EXPECT_EQ(BoxOf(std::make_exception_ptr(FolderBusy()), &TForm1::SpeedButton4Click), FolderBusyText());
  EXPECT_EQ(BoxOf(std::make_exception_ptr(std::bad_alloc()), &TForm1::SpeedButton4Click), OutOfMemoryText());
  EXPECT_EQ(BoxOf(std::make_exception_ptr(std::runtime_error("gremlin")), &TForm1::FindClick),
            UnexpectedErrorText("gremlin"));
}

}  // namespace
}  // namespace tolvane
