/*
 * Centres a window's frame, title bar included, on the available area of its screen.
 */
#include "platform/desktop/window_frame.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace tarv::desktop {

void CentreOnScreen(QWidget& window) {
  // Falls back to the primary screen before the window has one. With no screen at all, the window
  // stays where it is.
  QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace tarv::desktop
