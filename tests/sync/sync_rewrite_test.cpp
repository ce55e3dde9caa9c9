// The sync's rewrite of info.dat (a card changed or deleted on the server) leaves info.bak
// alone, whatever stands at that name: it holds the file as it was before the user's last
// Delete or Edit. A record the server changed keeps its marker line byte for byte.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <tuple>

#include "contacts/contact_files.h"
#include "support/planted_backup.h"
#include "support/temp_dir.h"
#include "sync/sync.h"
#include "tests/sync/fake_server.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;

std::string Card(const std::string& uid, const std::string& last, const std::string& tel) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + last + ";;;;\r\nTEL:" + tel +
         "\r\nEND:VCARD\r\n";
}

SyncReport SyncIn(const TempDir& dir, SyncState& state, FakeServer& server) {
  ContactFiles files(dir.path());
  SyncOptions options;
  options.now = [] { return std::string("2024-05-01 12:00"); };
  return SyncFolder(files, state, server, options);
}

// Everything at the name info.bak, never followed: its kind, its inode, and what the folder
// holds there besides info.dat.
struct BackupSeen {
  struct stat st {};
  std::map<std::string, std::string> rest;
  bool operator==(const BackupSeen& o) const {
    return st.st_ino == o.st.st_ino && st.st_mode == o.st.st_mode && st.st_size == o.st.st_size &&
           rest == o.rest;
  }
};
BackupSeen SeeBackup(const TempDir& dir) {
  BackupSeen seen;
  EXPECT_EQ(::lstat((dir / "info.bak").c_str(), &seen.st), 0);
  seen.rest = Snapshot(dir.path());
  for (const char* name : {"info.dat", "info.syn", "info.lck", "info.syn.lck", "data/real.dat"}) seen.rest.erase(name);
  return seen;
}

class PlantedBackupSync : public ::testing::TestWithParam<std::tuple<PlantedBackup, DataLayout>> {};

TEST_P(PlantedBackupSync, LeavesInfoBakUntouched) {
  const auto& [planted, layout] = GetParam();
  FakeServer server;
  server.Store("/book/1.vcf", Card("1", "Smith", "1"));
  server.Store("/book/2.vcf", Card("2", "Jones", "2"));
  server.Store("/book/3.vcf", Card("3", "Brown", "3"));
  TempDir dir, outside;
  SyncState state{FakeServer::kBook, {}, {}, {}, {}};
  {
    TempDir first;
    SyncIn(first, state, server);  // the records as the sync stores them
    std::string before = first.Read("info.dat");
    // Jones's marker line carries bytes after its kind digit, which its new version keeps.
    const std::size_t jones = before.find("\r\n!\xFF" "1\r\nJones") + 2;
    ASSERT_NE(jones, std::string::npos + 2);
    before.insert(jones + 3, " kept");
    PlantIn(dir, outside, layout, planted, before);
    dir.Write("info.syn", first.Read("info.syn"));
  }
  const auto outsideBefore = Snapshot(outside.path());
  const BackupSeen backupBefore = SeeBackup(dir);
  const std::string before = dir.Read("info.dat");
  server.Remove("/book/1.vcf");
  server.Store("/book/2.vcf", Card("2", "Jones", "22"));

  const SyncReport report = SyncIn(dir, state, server);
  EXPECT_EQ(report.deletedHere.size(), 1u);
  EXPECT_EQ(report.received.size(), 1u);

  const std::string after = dir.Read("info.dat");
  EXPECT_EQ(after.find("Smith"), std::string::npos);
  EXPECT_TRUE(after.starts_with("!\xFF" "1 kept\r\nJones\r\n")) << after;
  EXPECT_NE(after.find("\r\n22\r\n"), std::string::npos);
  EXPECT_EQ(after.substr(after.find("!\xFF", 2)), before.substr(before.find("\r\n!\xFF" "1\r\nBrown") + 2));
  EXPECT_TRUE(SeeBackup(dir) == backupBefore);
  EXPECT_EQ(Snapshot(outside.path()), outsideBefore);
  if (layout == DataLayout::Link) EXPECT_EQ(std::filesystem::read_symlink(dir / "info.dat"), "data/real.dat");
}

INSTANTIATE_TEST_SUITE_P(, PlantedBackupSync,
                         ::testing::Combine(::testing::ValuesIn(PlantedBackups()),
                                            ::testing::Values(DataLayout::Plain, DataLayout::Link)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == DataLayout::Link ? "_LinkedInfoDat" : "");
                         });

}  // namespace
}  // namespace tolvane
