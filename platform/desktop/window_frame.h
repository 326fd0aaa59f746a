#pragma once

#include <Qt>

class QWidget;

namespace tarv::desktop {

// The frame of a modal window: a title and a close button, nothing to minimise or maximise.
inline constexpr Qt::WindowFlags kDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The frame of a modal window with a title alone, no title-bar buttons (Esc still closes it).
inline constexpr Qt::WindowFlags kTitleOnlyDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The frame of a program's own window of fixed size: title, minimise and close buttons.
inline constexpr Qt::WindowFlags kFixedWindowFrame =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
    Qt::WindowCloseButtonHint;

// Moves the window `window` into the middle of the available area of its screen (the primary screen
// before it is first shown). Call once its size is known, e.g. just before showing it.
void CentreOnScreen(QWidget& window);

}  // namespace tarv::desktop
