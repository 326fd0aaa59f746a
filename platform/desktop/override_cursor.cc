/*
 * Pushes an application-wide override cursor on construction and restores it on destruction, only
 * when active_.
 */
#include "platform/desktop/override_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tarv::desktop {

// active_ is decided once, so the destructor undoes only what the constructor set.
OverrideCursor::OverrideCursor(Qt::CursorShape shape, bool only_over_another)
    : active_(!only_over_another || QGuiApplication::overrideCursor() != nullptr) {
  if (active_) QGuiApplication::setOverrideCursor(QCursor(shape));
}

OverrideCursor::~OverrideCursor() {
  if (active_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace tarv::desktop
