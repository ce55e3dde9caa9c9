// The sync's rewrite of several records at once keeps the old info.dat as info.bak by the same
// rule as Delete and Edit: whatever stands at the name info.bak is replaced, never written
// through, and a directory there is set aside whole.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "contacts/contact_files.h"
#include "contacts/index_mismatch.h"
#include "support/fixtures.h"
#include "support/planted_backup.h"
#include "support/temp_dir.h"
#include "sync/batch_rewrite.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;

const std::string kBefore =
    RecordBytes(SmithPerson()) + RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite());

class PlantedBackupBatch : public ::testing::TestWithParam<std::tuple<PlantedBackup, DataLayout>> {};

TEST_P(PlantedBackupBatch, LeavesThePlainOldFileAsTheBackup) {
  const auto& [planted, layout] = GetParam();
  const Record wiki{RecordKind::Site, {"Wiki", "w/index"}, "\r\n"};
  TempDir dir, outside;
  PlantIn(dir, outside, layout, planted, kBefore);
  const auto outsideBefore = Snapshot(outside.path());
  ContactFiles files(dir.path());
  // Smith deleted, Manuals replaced, in one rewrite.
  const WriteOutcome outcome = RewriteRecords(files, 3, {{1, std::nullopt}, {3, wiki}});
  EXPECT_EQ(outcome.flushError, 0);
  ExpectBackupIsTheOldFile(dir, outside, layout, planted, kBefore,
                           RecordBytes(AcmeCompany()) + RecordBytes(wiki), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(, PlantedBackupBatch,
                         ::testing::Combine(::testing::ValuesIn(PlantedBackups()),
                                            ::testing::Values(DataLayout::Plain, DataLayout::Link)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == DataLayout::Link ? "_LinkedInfoDat" : "");
                         });

// A file that no longer holds the records counted is left as it was, and so is info.bak.
TEST(BatchRewrite, AFileOfAnotherCountChangesNothing) {
  TempDir dir;
  dir.Write("info.dat", kBefore);
  dir.Write("info.bak", "older\r\n");
  ContactFiles files(dir.path());
  EXPECT_THROW(RewriteRecords(files, 4, {{1, std::nullopt}}), IndexMismatch);
  EXPECT_EQ(dir.Read("info.dat"), kBefore);
  EXPECT_EQ(dir.Read("info.bak"), "older\r\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.bak", "info.dat"}));
}

}  // namespace
}  // namespace tolvane
