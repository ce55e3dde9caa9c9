#pragma once
// The program's message boxes: Qt's QMessageBox in the windows' fonts, its OK button with the
// check mark the windows' Ok buttons carry.

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace tolvane {

// Gives `box` the windows' fonts and its OK button the check-mark glyph. Call it once the
// box has its buttons.
void StyleMessageBox(QMessageBox& box);

// Shows `text`, as plain text, in a styled box captioned with the program's name, with
// `icon` and one OK button; returns when the user has closed it.
void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text);

}  // namespace tolvane
