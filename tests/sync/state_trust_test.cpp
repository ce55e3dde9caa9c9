// What the sync trusts of info.syn: its password command only while the file and its folder
// are the user's and nobody else may write them, and no more of it than a state can hold.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/faulty_fs.h"
#include "support/temp_dir.h"
#include "sync/sync_error.h"
#include "sync/sync_state.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

// Writes info.syn through the real writer, so each test starts from a valid state and then changes
// only its mode, owner or size.
void WriteStateWithCommand(const ContactFiles& files) {
  SyncState state;
  state.book = "https://dav.example.org/book/";
  state.passwordCommand = "pass show dav";
  WriteSyncState(files, state);
}

TEST(SyncStateTrust, TheFolderMustBeWritableByNobodyElse) {
  // Modes are octal. Read access for others is allowed (0755, 0644), group write counts as others'
  // write (0775, 0620), and the sticky bit does not excuse a folder open to everyone (01777).
  const struct {
    unsigned folder, file;
    const char* why;  // empty: trusted
  } cases[] = {
      {0700, 0600, ""},
      {0755, 0600, ""},
      {0750, 0644, ""},
      {0775, 0600, "others may write its folder (mode 0775)"},
      {0777, 0600, "others may write its folder (mode 0777)"},
      {0757, 0600, "others may write its folder (mode 0757)"},
      {01777, 0600, "others may write its folder (mode 1777)"},
      {0700, 0620, "others may write it (mode 0620)"},
      {0700, 0602, "others may write it (mode 0602)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ContactFiles files(dir.path());
    WriteStateWithCommand(files);
    ASSERT_EQ(chmod((dir / "info.syn").c_str(), c.file), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), c.folder), 0);
    const auto state = ReadSyncState(files);
    // Restored before the assertions, because a failed ASSERT_TRUE leaves the test at once and
    // would skip it.
    chmod(dir.path().c_str(), 0700);
    ASSERT_TRUE(state);
    // The command is read in every case; only own and notOwn tell whether it may be trusted.
    EXPECT_EQ(state->passwordCommand, "pass show dav");
    // `*c.why == 0` is true for the empty string, so the row 0700/0600 expects own to be true and
    // notOwn to be empty.
    EXPECT_EQ(state->own, *c.why == 0) << std::oct << c.folder << " " << c.file;
    EXPECT_EQ(state->notOwn, c.why) << std::oct << c.folder << " " << c.file;
  }
}

// The file system as it is, but the file or the folder named belongs to another user.
class OtherOwner : public ForwardingFileSystem {
 public:
  explicit OtherOwner(std::string path) : path_(std::move(path)) {}
  // Stat gets only a descriptor, so the one opened for path_ is remembered here. The paths are
  // compared as text and must be spelled alike.
  int Open(const std::string& path, int flags, unsigned mode) override {
    const int fd = ForwardingFileSystem::Open(path, flags, mode);
    if (fd >= 0 && path == path_) fd_ = fd;
    return fd;
  }
  int Stat(int fd, FileInfo* info) override {
    const int r = ForwardingFileSystem::Stat(fd, info);
    // Set after the forwarded call, which would otherwise overwrite it with the real owner.
    if (fd == fd_) info->owner = geteuid() + 1;
    return r;
  }
  int StatPath(const std::string& path, FileInfo* info) override {
    const int r = ForwardingFileSystem::StatPath(path, info);
    if (path == path_) info->owner = geteuid() + 1;
    return r;
  }
  int Close(int fd) override {
    // Descriptor numbers are reused after a close; without this, the next file given the same
    // number would seem to be another user's.
    if (fd == fd_) fd_ = -1;
    return ForwardingFileSystem::Close(fd);
  }

 private:
  std::string path_;
  int fd_ = -1;
};

TEST(SyncStateTrust, AFileOrFolderOfAnotherUserIsNotTrusted) {
  TempDir dir;
  ContactFiles files(dir.path());
  WriteStateWithCommand(files);
  const std::pair<std::string, const char*> cases[] = {
      {files.SyncStatePath(), "it belongs to another user"},
      {files.Directory(), "its folder belongs to another user"},
  };
  for (const auto& [path, why] : cases) {
    OtherOwner fs(path);
    testing::ScopedFileSystem scoped(&fs);
    const auto state = ReadSyncState(files);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->own) << path;
    EXPECT_EQ(state->notOwn, why);
  }
}

TEST(SyncStateTrust, AFileLargerThanAStateCanBeIsRefusedUnread) {
  TempDir dir;
  ContactFiles files(dir.path());
  WriteStateWithCommand(files);
  const std::string path = files.SyncStatePath();
  // 64 MB are read; a byte more is not, and the file's first line is still a state's.
  for (const std::int64_t size : {std::int64_t{64} << 20, (std::int64_t{64} << 20) + 1}) {
    // Growing the file by truncate appends zero bytes and keeps the lines already written.
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    // Made anew for each size, so its log holds this round's calls only.
    testing::FaultyFileSystem fs;
    testing::ScopedFileSystem scoped(&fs);
    try {
      ReadSyncState(files);
      ADD_FAILURE() << "a state of " << size << " bytes was taken";
    } catch (const SyncError& e) {
      const bool over = size > (std::int64_t{64} << 20);
      EXPECT_THAT(e.what(), over ? HasSubstr(path + " is larger than 64 MB") : HasSubstr("is damaged"));
      const auto& log = fs.log();
      // At 67108864 bytes over is false and a Read must be logged; at 67108865 the refusal must
      // come with none.
      EXPECT_EQ(std::count(log.begin(), log.end(), "Read") > 0, !over);
    }
  }
}

}  // namespace
}  // namespace tolvane
