/*
 * Checks that OpenActionsMenuOnShiftF10 lets Shift+F10 open a widget's actions as a menu, while
 * F10 alone opens none.
 */
#include "platform/desktop/menu_key.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "platform/desktop/testing/test_application.h"

namespace tarv::desktop {
namespace {

// The texts of the menu that F10 with `modifiers`, pressed in `widget`, opens; the menu is closed
// again. Empty when no menu opens.
QStringList MenuShownBy(QWidget& widget, Qt::KeyboardModifiers modifiers) {
  QStringList shown;
  // The zero-delay timer runs on the next pass of an event loop after the key press, so it sees
  // the menu the key opened and closes it, letting the key click return.
  QTimer::singleShot(0, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : menu->actions()) shown.append(action->text());
      menu->close();
    }
  });
  QTest::keyClick(&widget, Qt::Key_F10, modifiers);
  // Lets the timer fire when no menu opened, so it does not linger into the next call.
  QApplication::processEvents();
  return shown;
}

TEST(MenuKeyTest, ShiftF10OpensTheMenuOfTheWidgetsActions) {
  TestApplication();
  QListWidget list;
  list.addAction(new QAction(QStringLiteral("Actualizar Lista"), &list));
  list.addAction(new QAction(QStringLiteral("Eliminar Reporte"), &list));
  list.setContextMenuPolicy(Qt::ActionsContextMenu);
  OpenActionsMenuOnShiftF10(list);
  list.show();
  // The key click only reaches the list once its window is active and the list has focus.
  QApplication::setActiveWindow(&list);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  list.setFocus();

  EXPECT_EQ(MenuShownBy(list, Qt::ShiftModifier),
            (QStringList{"Actualizar Lista", "Eliminar Reporte"}));
  EXPECT_EQ(MenuShownBy(list, Qt::NoModifier), QStringList());
}

}  // namespace
}  // namespace tarv::desktop
