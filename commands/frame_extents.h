#pragma once
// The frame that the window manager gives a window, as it tells it itself.

#include <QMargins>
#include <QWidget>
#include <optional>

namespace tolvane {

// The margins of the frame that the window manager gives, or will give once it is shown, the
// top-level `window`: asked of an X11 window manager that answers _NET_REQUEST_FRAME_EXTENTS,
// which it does for a window not mapped yet. Nothing elsewhere, or when it does not answer.
std::optional<QMargins> WindowManagerFrame(QWidget* window);

}  // namespace tolvane
