#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "contacts/file_error.h"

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
    {-(kHandleError + 100), "Read beyond end of file"},
    {-(kHandleError + 101), "Disk full"},
    {-(kHandleError + 106), "Invalid numeric input"},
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

}  // namespace
}  // namespace tolvane
