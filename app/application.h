#pragma once

#include <QApplication>

namespace tolvane {

// What the program sets before any window exists: its title, icon and fonts.
void SetUpApplication(QApplication& app);

}  // namespace tolvane
