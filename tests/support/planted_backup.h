#pragma once
// What may stand at the name info.bak when a rewrite makes its backup, planted by another
// program or left by a kill, and what must hold after the rewrite: info.bak is a plain file of
// the folder with exactly the old info.dat's bytes, and nothing outside the folder, nor inside
// a directory that stood there, was written. For the tests of every rewrite of info.dat.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tolvane::testing {

// info.dat itself a plain file, or a symbolic link to data/real.dat in the folder, which stays
// a link.
enum class DataLayout { Plain, Link };
inline void PrintTo(DataLayout l, std::ostream* os) { *os << (l == DataLayout::Link ? "linked info.dat" : "plain info.dat"); }

struct PlantedBackup {
  const char* name;
  // Plants it in `dir`; `outside` is a folder that no rewrite in `dir` may write.
  std::function<void(const TempDir& dir, const TempDir& outside)> plant;
  bool directory = false;  // a directory, which is renamed aside whole
};

inline std::vector<PlantedBackup> PlantedBackups() {
  namespace fs = std::filesystem;
  return {
      {"OlderBackup", [](const TempDir& dir, const TempDir&) { dir.Write("info.bak", "older\r\n"); }},
      {"LinkOutOfTheFolder",
       [](const TempDir& dir, const TempDir& outside) {
         outside.Write("theirs.txt", "a file of somebody else's\r\n");
         fs::create_symlink(outside / "theirs.txt", dir / "info.bak");
       }},
      {"LinkToNothingOutside",
       [](const TempDir& dir, const TempDir& outside) {
         fs::create_symlink(outside / "never-made", dir / "info.bak");
       }},
      {"LinkToInfoDat",
       [](const TempDir& dir, const TempDir&) { fs::create_symlink("info.dat", dir / "info.bak"); }},
      {"Fifo", [](const TempDir& dir, const TempDir&) { ::mkfifo((dir / "info.bak").c_str(), 0600); }},
      {"Directory",
       [](const TempDir& dir, const TempDir&) {
         fs::create_directory(dir / "info.bak");
         dir.Write("info.bak/inside", "kept\r\n");
       },
       true},
      // A rewrite killed between its two renames leaves info.bak a second name of info.dat.
      {"SecondNameOfInfoDat",
       [](const TempDir& dir, const TempDir&) {
         fs::create_hard_link(fs::canonical(dir / "info.dat"), dir / "info.bak");
       }},
  };
}

inline void PrintTo(const PlantedBackup& p, std::ostream* os) { *os << p.name; }

// A folder's files, name by name, with their bytes ("link:" and the target for a link).
inline std::map<std::string, std::string> Snapshot(const std::string& path) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(path)) {
    const std::string name = fs::relative(e.path(), path).string();
    if (e.is_symlink()) {
      files[name] = "link:" + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      files[name] = "other";
    }
  }
  return files;
}

// Lays out info.dat holding `before`, and plants `planted`.
inline void PlantIn(const TempDir& dir, const TempDir& outside, DataLayout layout,
                    const PlantedBackup& planted, const std::string& before) {
  namespace fs = std::filesystem;
  if (layout == DataLayout::Link) {
    fs::create_directory(dir / "data");
    dir.Write("data/real.dat", before);
    fs::create_symlink("data/real.dat", dir / "info.dat");
  } else {
    dir.Write("info.dat", before);
  }
  planted.plant(dir, outside);
}

// After a rewrite of the folder laid out by PlantIn: info.dat holds `after` (through its link
// when it is one), info.bak is a plain file holding `before`, a directory planted there was
// renamed aside with what it held, and `outside` is as `outsideBefore`.
inline void ExpectBackupIsTheOldFile(const TempDir& dir, const TempDir& outside, DataLayout layout,
                                     const PlantedBackup& planted, const std::string& before,
                                     const std::string& after,
                                     const std::map<std::string, std::string>& outsideBefore) {
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "info.bak")));
  EXPECT_EQ(dir.Read("info.bak"), before);
  EXPECT_EQ(dir.Read("info.dat"), after);
  if (layout == DataLayout::Link) {
    EXPECT_EQ(fs::read_symlink(dir / "info.dat"), "data/real.dat");
  } else {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "info.dat")));
  }
  EXPECT_EQ(Snapshot(outside.path()), outsideBefore);
  std::vector<std::string> expected = {"info.bak", "info.dat"};
  if (layout == DataLayout::Link) expected.insert(expected.begin(), "data");
  const std::vector<std::string> entries = dir.Entries();
  if (planted.directory) {
    ASSERT_EQ(entries.size(), expected.size() + 1) << ::testing::PrintToString(entries);
    const std::string aside = entries[expected.size() - 1];
    EXPECT_TRUE(aside.starts_with("info.bak.aside-")) << aside;
    EXPECT_EQ(Snapshot(dir / aside), (std::map<std::string, std::string>{{"inside", "kept\r\n"}}));
  } else {
    EXPECT_EQ(entries, expected);
  }
}

}  // namespace tolvane::testing
