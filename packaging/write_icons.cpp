// Writes the program icon as PNG files, one drawn for each size, for installing.
#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "commands/pictures.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_icons DIRECTORY\n");
    return 2;
  }
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const QString path = QStringLiteral("%1/tolvane-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!tolvane::ProgramIcon(size).save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
