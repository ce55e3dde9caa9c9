// The GUI tests run the real windows under Qt's offscreen platform.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <QApplication>

#include "commands/fonts.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's file dialog keeps the folders it visited in the user's settings and opens in the last
  // one: a test's folder that an earlier test process removed. Each process has settings of its
  // own, so that no dialog starts where another left it.
  std::string config = (std::filesystem::temp_directory_path() / "tolvane-gui-config-XXXXXX").string();
  const bool ownConfig = mkdtemp(config.data()) != nullptr;
  if (ownConfig) qputenv("XDG_CONFIG_HOME", config.c_str());
  int result = 0;
  {
    QApplication app(argc, argv);
    tolvane::InstallFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  if (ownConfig) std::filesystem::remove_all(config, ignored);
  return result;
}
