/*
 * Binds Shift+F10 in one widget to a popup of that widget's own actions, placed at its bottom-left
 * corner.
 */
#include "platform/desktop/menu_key.h"

#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

namespace tarv::desktop {

void OpenActionsMenuOnShiftF10(QWidget& widget) {
  // With Qt::WidgetShortcut it fires only while `widget` has focus. As the widget's child, it is
  // freed with the widget.
  auto* menu_key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &widget, nullptr, nullptr,
                                 Qt::WidgetShortcut);
  QObject::connect(menu_key, &QShortcut::activated, &widget, [&widget] {
    QMenu::exec(widget.actions(), widget.mapToGlobal(widget.rect().bottomLeft()));
  });
}

}  // namespace tarv::desktop
