#include "platform/desktop/qt_message_boxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QString>

#include "platform/desktop/display_text.h"
#include "platform/desktop/override_cursor.h"

namespace tarv::desktop {
namespace {

// Beside its caption a title bar holds the window's icon and its buttons.
constexpr int kTitleBarRoom = 160;

// A box sized to its text alone may be narrower than its caption, which the title bar then cuts
// ("Infor… ción"): the box is made as wide as its caption in a bold title font, and the title bar's
// icon and buttons.
void FitCaption(QMessageBox& box) {
  QFont title_font = box.font();
  title_font.setBold(true);
  const int width = QFontMetrics(title_font).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// Runs one modal box over the active window and returns the role of the button that closed it
// (InvalidRole when the box was closed otherwise).
QMessageBox::ButtonRole Show(QMessageBox::Icon icon, const QString& caption, std::string_view text,
                             bool yes_no) {
  const OverrideCursor arrow(Qt::ArrowCursor, /*only_over_another=*/true);
  QMessageBox box(icon, caption, DisplayText(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  if (yes_no) {
    QPushButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
  } else {
    box.setDefaultButton(box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole));
  }
  FitCaption(box);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  return clicked != nullptr ? box.buttonRole(clicked) : QMessageBox::InvalidRole;
}

}  // namespace

void QtMessageBoxes::Plain(std::string_view text) {
  Show(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, false);
}

void QtMessageBoxes::Information(std::string_view text) {
  Show(QMessageBox::Information, QStringLiteral("Información"), text, false);
}

void QtMessageBoxes::Error(std::string_view text) {
  Show(QMessageBox::Critical, QStringLiteral("Error"), text, false);
}

bool QtMessageBoxes::Confirm(std::string_view text) {
  return Show(QMessageBox::Question, QStringLiteral("Confirmación"), text, true) ==
         QMessageBox::YesRole;
}

}  // namespace tarv::desktop
