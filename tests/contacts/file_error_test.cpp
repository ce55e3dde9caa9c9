#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <utility>

#include "contacts/file_error.h"
#include "text/error_messages.h"

namespace tolvane {
namespace {

struct MessageCase {
  int code;
  const char* message;
};

// System errors are -errno, the handle's own errors -(kHandleError + n).
const MessageCase kMessages[] = {
    {-ENOENT, "File not found"},
    {-ENOTDIR, "Invalid filename"},
    {-ENAMETOOLONG, "Invalid filename"},
    {-EMFILE, "Too many open files"},
    {-ENFILE, "Too many open files"},
    {-EACCES, "File access denied"},
    {-EPERM, "File access denied"},
    {-EROFS, "File access denied"},
    {-ENOSPC, "Disk full"},
    {-EDQUOT, "Disk full"},
    {-EIO, "I/O error 5"},
    {-EISDIR, "I/O error 21"},
    {-EEXIST, "I/O error 17"},
    {-EINVAL, "I/O error 22"},
    {-4095, "I/O error 4095"},
    {kNotOpenForInput, "I/O error 104"},
    {kNotOpenForOutput, "I/O error 105"},
    {kNotPlainFile, "File access denied"},
    {-(kHandleError + 100), "I/O error 100"},  // a handle code the handle does not give
    {-(kHandleError + 2), "I/O error 2"},  // a handle code is never taken for an errno
    {-104, "I/O error 104"},                // nor an errno for a handle code
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.code << " " << c.message; }

class Message : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Message, ErrorCarriesCodeMessageAndUserText) {
  const auto [code, message] = GetParam();
  EXPECT_EQ(FileErrorMessage(code), message);
  const FileError error(code);
  EXPECT_EQ(error.code(), code);
  EXPECT_EQ(std::string(error.what()), message);
  EXPECT_EQ(error.UserText(), std::string(message) + ".");
}

TEST_P(Message, FailureTestRaisesTheCode) {
  try {
    Check(GetParam().code);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), GetParam().code);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Message, ::testing::ValuesIn(kMessages));

TEST(FileError, SuccessPassesTheFailureTest) { EXPECT_NO_THROW(Check(0)); }

// The plain words of the command line and of the windows that name their files.
TEST(FileError, PlainWordsNameTheFile) {
  const std::pair<int, const char*> cases[] = {
      {-EISDIR, "out.vcf is a folder."},
      {-ELOOP, "out.vcf is a loop of links."},
      {-ENOENT, "out.vcf does not exist."},
      {-ENOTDIR, "A part of the path out.vcf is not a folder."},
      {-EACCES, "out.vcf may not be read or written here: permission denied."},
      {-EROFS, "out.vcf is on a file system that may only be read."},
      {-ENOSPC, "The disk that holds out.vcf is full."},
      {kNotPlainFile, "out.vcf is not a plain file (it is a FIFO, a socket or a device)."},
      {kNotOpenForInput, "out.vcf: I/O error 104."},
      {-EXDEV, "out.vcf: Invalid cross-device link."},  // the system's words for the rest
  };
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(PlainFileErrorText(code, "out.vcf"), text);
    EXPECT_EQ(MessageFor(FileError(code, "out.vcf"), kCommandLine), text);
  }
  // With no file known, the sentence still begins with a capital.
  EXPECT_EQ(PlainFileErrorText(-EISDIR, ""), "The file is a folder.");
  // The error box keeps its own words for every one of them.
  EXPECT_EQ(FileError(-EISDIR, "out.vcf").UserText(), "I/O error 21.");
  EXPECT_EQ(FileError(kNotPlainFile, "out.vcf").UserText(), "File access denied.");
}

}  // namespace
}  // namespace tolvane
