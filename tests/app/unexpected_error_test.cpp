// An error nobody expected (an exception other than the file errors, from the file-system
// seam or anywhere below a command) ends the command with the error box, and the program goes
// on: nothing escapes a command, the start-up load, or the delivery of an event.
#include <gtest/gtest.h>

#include <QLabel>
#include <stdexcept>

#include "app/application.h"
#include "app/messages.h"
#include "support/faulty_fs.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

const std::string kFile = RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite());

// Throws from its first `times` opens (every open for -1): std::runtime_error("gremlin"), or
// an int, which is no std::exception.
class ThrowingOpens final : public ForwardingFileSystem {
 public:
  explicit ThrowingOpens(int times, bool standard = true) : left_(times), standard_(standard) {}
  int Open(const std::string& path, int flags, unsigned mode) override {
    if (left_ != 0) {
      if (left_ > 0) --left_;
      if (standard_) throw std::runtime_error("gremlin");
      throw 7;
    }
    return ForwardingFileSystem::Open(path, flags, mode);
  }

 private:
  int left_;
  bool standard_;
};

class UnexpectedError : public FormTest {
 protected:
  // Views Acme with `fs` in place; what the error box showed.
  BoxSeen ViewAcme(FileSystem& fs) {
    Select("Acme");
    BoxSeen box;
    Answer().Then(ReadBox(&box));
    ScopedFileSystem scoped(&fs);
    EXPECT_NO_THROW(form->SpeedButton4Click());
    return box;
  }
  // The program goes on: View opens Acme's information window.
  void ExpectViewWorks() {
    Select("Acme");
    Answer().CloseBox();
    form->SpeedButton4Click();
    EXPECT_EQ(Seen(), QStringList{"info_2"});
  }
};

struct ThrowCase {
  const char* name;
  int times;
  bool standard;
  QString text;  // the error box's
};

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class UnexpectedErrorOfView : public UnexpectedError, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(UnexpectedErrorOfView, IsShownInTheErrorBoxAndTheProgramGoesOn) {
  Open(kFile);
  ThrowingOpens fs(GetParam().times, GetParam().standard);
  ExpectErrorBox(ViewAcme(fs), GetParam().text);
  EXPECT_EQ(Seen().size(), 1);  // the box alone: no second box, no information window
  EXPECT_EQ(dir.Read("info.dat"), kFile);
  if (GetParam().times < 0) {
    EXPECT_EQ(Rows(), QStringList());  // nothing could be read
    form->FormCreate();  // loads the file again
  }
  ExpectViewWorks();
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Manuals"}));
}

INSTANTIATE_TEST_SUITE_P(
    , UnexpectedErrorOfView,
    ::testing::Values(
        // The list is loaded again after the failure, and the box says so.
        ThrowCase{"Once", 1, true, UnexpectedErrorText("gremlin")},
        ThrowCase{"OnceNotAStandardException", 1, false, UnexpectedErrorText("unknown error")},
        // The load after it fails too: the load's own box, which cannot say it was loaded.
        ThrowCase{"EveryTime", -1, true, UnexpectedErrorText("gremlin", false)},
        ThrowCase{"EveryTimeNotAStandardException", -1, false, UnexpectedErrorText("unknown error", false)}),
    ByName());

TEST_F(UnexpectedError, InTheStartUpLoadIsShownAndTheWindowOpens) {
  dir.Write("info.dat", kFile);
  ThrowingOpens fs(1);
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  {
    ScopedFileSystem scoped(&fs);
    EXPECT_NO_THROW(MakeWindow());
  }
  ExpectErrorBox(box, UnexpectedErrorText("gremlin", false));
  ASSERT_TRUE(form);
  form->show();
  QApplication::processEvents();
  form->FormCreate();  // loads the file again
  ExpectViewWorks();
}

// What Application::notify does with an exception that an event handler lets escape.
TEST(DeliverOrShowError, ShowsWhatEscapesAndGivesFalse) {
  struct Case {
    std::function<bool()> deliver;
    QString text;
  };
  const Case cases[] = {
      {[]() -> bool { throw std::runtime_error("gremlin"); }, UnexpectedErrorText("gremlin", false)},
      {[]() -> bool { throw std::bad_alloc(); }, OutOfMemoryText(false)},
      {[]() -> bool { throw 7; }, UnexpectedErrorText("unknown error", false)},
  };
  for (const Case& c : cases) {
    BoxSeen box;
    ModalScript script;
    script.Then(ReadBox(&box));
    EXPECT_FALSE(DeliverOrShowError(c.deliver, nullptr));
    ExpectErrorBox(box, c.text);
  }
}

TEST(DeliverOrShowError, PassesOnWhatTheDeliveryGivesWithoutABox) {
  ModalScript script;
  script.CloseBox();
  EXPECT_TRUE(DeliverOrShowError([] { return true; }, nullptr));
  EXPECT_FALSE(DeliverOrShowError([] { return false; }, nullptr));
  EXPECT_TRUE(script.seen().isEmpty());
}

}  // namespace
}  // namespace tolvane
