// What the main window tells the user besides file errors: another program holding the
// folder's lock, another window's change found before an Add, a note of an unfinished Add that
// did not fit, and a command that ran out of memory. In each case no contact is lost.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <chrono>
#include <filesystem>
#include <new>
#include <set>

#include "app/messages.h"
#include "contacts/folder_lock.h"
#include "entries/entry_operations.h"
#include "index/load_index.h"
#include "support/faulty_fs.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using namespace std::chrono_literals;

const std::string kSmith = RecordBytes(SmithPerson()), kAcme = RecordBytes(AcmeCompany()),
                  kManuals = RecordBytes(ManualsSite());
const std::string kThree = kSmith + kAcme + kManuals;

// Answers the next modal windows: Yes or Ok where there is one, and reads a message box.
void AnswerAll(ModalScript& script, BoxSeen* box) {
  for (int i = 0; i < 3; ++i) {
    script.Then([box](QWidget* w) {
      if (qobject_cast<QMessageBox*>(w)) return ReadBox(box)(w);
      ClickButton(w, "SpeedButton1");
    });
  }
}

// Runs out of memory at the nth write.
class OutOfMemory final : public ForwardingFileSystem {
 public:
  explicit OutOfMemory(int nth) : left_(nth) {}
  long Write(int fd, const void* buf, std::size_t n) override {
    if (--left_ == 0) throw std::bad_alloc();
    return ForwardingFileSystem::Write(fd, buf, n);
  }

 private:
  int left_;
};

class FolderNotices : public FormTest {};

TEST_F(FolderNotices, ACommandThatRunsOutOfMemoryIsToldAndLosesNothing) {
  Open(kThree);
  files.lockWait = 200ms;
  Select(QStringLiteral("Acme"));
  BoxSeen box;
  AnswerAll(Answer(), &box);
  {
    OutOfMemory oom(1);  // while info.dat is copied to the backup
    ScopedFileSystem scoped(&oom);
    form->SpeedButton2Click();  // Delete, answered Yes
  }
  ExpectErrorBox(box, OutOfMemoryText());
  EXPECT_EQ(dir.Read("info.dat"), kThree);
  EXPECT_TRUE(TempFilesUnder(dir.path()).empty());
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Manuals", "Smith, John  (Jo)"}));

  // The same for an Add cut short in its append, after its note was written.
  BoxSeen addBox;
  ModalScript& script = Answer();
  script.Click("SpeedButton1");  // the kind chooser: Ok with Person chosen
  script.Then([](QWidget* w) {
    w->findChild<QLineEdit*>(QStringLiteral("lastname1"))->setText(QStringLiteral("Adams"));
    ClickButton(w, "SpeedButton1");
  });
  script.Then(ReadBox(&addBox));
  {
    OutOfMemory oom(2);
    ScopedFileSystem scoped(&oom);
    form->SpeedButton1Click();
  }
  ExpectErrorBox(addBox, OutOfMemoryText());
  EXPECT_EQ(dir.Read("info.dat"), kThree);
  EXPECT_FALSE(dir.Exists("info.dat.undo"));
  EXPECT_EQ(Rows().size(), 3);
}

TEST_F(FolderNotices, AnotherProgramHoldingTheLockIsToldAndNothingIsWritten) {
  Open(kThree);
  files.lockWait = 100ms;
  FolderLock other;
  ASSERT_EQ(other.Acquire(dir / "info.lck", LockKind::Exclusive, 0ms), 0);
  Select(QStringLiteral("Acme"));
  BoxSeen box;
  AnswerAll(Answer(), &box);
  form->SpeedButton2Click();
  ExpectErrorBox(box, FolderBusyText());
  EXPECT_EQ(dir.Read("info.dat"), kThree);
  EXPECT_FALSE(dir.Exists("info.bak"));
  EXPECT_EQ(Rows().size(), 3);
  other.Release();

  BoxSeen none;
  Select(QStringLiteral("Acme"));
  AnswerAll(Answer(), &none);
  form->SpeedButton2Click();
  EXPECT_FALSE(none.shown) << none.text.toStdString();
  EXPECT_EQ(dir.Read("info.dat"), kSmith + kManuals);
}

TEST_F(FolderNotices, AnAddAfterAnotherWindowsChangeLoadsTheListAgainAndAdds) {
  Open(kThree);
  {  // another window deletes Smith
    ContactFiles theirs(dir.path());
    ContactIndex index;
    LoadIndex(theirs, index);
    DeleteEntry(theirs, index, 1);
  }
  BoxSeen box;
  ModalScript& script = Answer();
  script.Click("SpeedButton1");
  script.Then([](QWidget* w) {
    w->findChild<QLineEdit*>(QStringLiteral("lastname1"))->setText(QStringLiteral("Adams"));
    ClickButton(w, "SpeedButton1");
  });
  script.Then(ReadBox(&box));
  form->SpeedButton1Click();
  ExpectErrorBox(box, NoticeText({Notice::Kind::Reloaded}));
  EXPECT_EQ(dir.Read("info.dat").substr(0, kAcme.size() + kManuals.size()), kAcme + kManuals);
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Adams", "Manuals"}));
}

TEST_F(FolderNotices, ANoteThatDoesNotFitIsSetAsideAndToldOnce) {
  dir.Write("info.dat", kThree);
  dir.Write("info.dat.undo", "0 0\n");  // a note of no program of ours: it would empty the file
  BoxSeen box;
  AnswerAll(Answer(), &box);
  OpenWindow();
  ExpectErrorBox(box, NoticeText({Notice::Kind::JournalSetAside}));
  EXPECT_EQ(dir.Read("info.dat"), kThree);
  EXPECT_EQ(dir.Read("info.dat.undo.stale"), "0 0\n");
  EXPECT_FALSE(dir.Exists("info.dat.undo"));
  EXPECT_EQ(Rows().size(), 3);

  BoxSeen again;
  AnswerAll(Answer(), &again);
  OpenWindow();
  EXPECT_FALSE(again.shown);
}

}  // namespace
}  // namespace tolvane
