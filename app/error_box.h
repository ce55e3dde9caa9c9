#pragma once

#include <QString>
#include <QWidget>

namespace tolvane {

// The program's error box: captioned "Tolvane", a stop icon, `text` and one OK button.
void ShowErrorBox(QWidget* owner, const QString& text);

}  // namespace tolvane
