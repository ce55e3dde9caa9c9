#pragma once
// What a screen reader finds in a window beyond what Qt tells it by itself: a link that it can
// open with its press action, and controls it passes over because the name of another
// control says their text already.

#include <QUrl>
#include <QWidget>

namespace tolvane {

// Opens `url` in the program the desktop has for it (the mail program, the browser): the one
// opener of a link, whether it is clicked, pressed through a screen reader or opened by key.
void OpenLink(const QUrl& url);

// Makes `control` a link to `url` for screen readers: its role is a link and its press action
// opens the address with OpenLink. Its accessible name stays what it was.
void MakeReaderLink(QWidget* control, const QUrl& url);

// Makes the window `dialog` an alert for screen readers, which read `text`, its description,
// when it opens.
void MakeReaderAlert(QWidget* dialog, const QString& text);

// Leaves `control` out of the children that a screen reader finds in its parent.
void LeaveOutForReaders(QWidget* control);

}  // namespace tolvane
