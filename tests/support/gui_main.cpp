// The GUI tests run the real windows under Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "commands/fonts.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tolvane::InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
