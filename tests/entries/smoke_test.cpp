#include <gtest/gtest.h>

#include "contacts/append_record.h"
#include "contacts/read_record.h"
#include "contacts/rewrite.h"
#include "entries/fetch_record.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

TEST(Smoke, AddLoadViewDeleteEdit) {
  testing::TempDir dir;
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);
  EXPECT_EQ(dir.Read("info.dat"), "");
  Record site{RecordKind::Site, {"Manuals", "docs/index"}, "first line\r\nsecond line"};
  AppendRecord(files, site);
  EXPECT_EQ(dir.Read("info.dat"),
            "!\xFF" "3\r\nManuals\r\ndocs/index\r\nfirst line\r\nsecond line\r\n");
  Record person{RecordKind::Person, std::vector<std::string>(19), ""};
  person.fields[0] = "Smith";
  person.fields[1] = "John";
  person.fields[2] = "Jo";
  AppendRecord(files, person);
  LoadIndex(files, index);
  ASSERT_EQ(index.LabelCount(), 2u);
  EXPECT_EQ(index.list().Text(0), "Manuals");
  EXPECT_EQ(index.list().Text(1), "Smith, John  (Jo)");
  auto r = FetchRecord(files, index, 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->notes, "first line\r\nsecond line");
  const std::string before = dir.Read("info.dat");
  CopyToBackup(files, index.CheckFor(1)).DeleteRecord(1);
  EXPECT_EQ(dir.Read("info.bak"), before);
  index.Deleted(1);
  EXPECT_EQ(index.LabelCount(), 1u);
  person.fields[0] = "Jones";
  CopyToBackup(files, index.CheckFor(1)).ReplaceRecord(1, person);
  index.Edited(1, MakeLabel(person));
  EXPECT_EQ(index.list().Text(0), "Jones, John  (Jo)");
  LoadIndex(files, index);
  EXPECT_EQ(index.table().Label(1), "Jones, John  (Jo)");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.bak", "info.dat"}));
}

}  // namespace
}  // namespace tolvane
