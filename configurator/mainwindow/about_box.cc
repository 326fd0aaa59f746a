/*
 * Builds a frameless about dialog whose only content is one picture loaded from the Qt resources.
 * The dialog's size is fixed to the picture's and it is centred. A mouse press anywhere on it
 * closes it.
 */
#include "configurator/mainwindow/about_box.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "platform/desktop/window_frame.h"

namespace tarv::configurator {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Información"));
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image1"));
  const QPixmap image(QStringLiteral(":/mainwindow/images/about.png"));
  picture->setPixmap(image);
  picture->setScaledContents(false);
  picture->setAlignment(Qt::AlignCenter);
  picture->setCursor(Qt::PointingHandCursor);
  picture->setAccessibleName(QStringLiteral("Tarv Configurador"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(picture);
  // Zero layout margins and a size fixed to the picture make the picture fill the dialog exactly.
  setFixedSize(image.size());
  desktop::CentreOnScreen(*this);
}

// Accepting the event keeps it from reaching a parent; accept() ends exec() with
// QDialog::Accepted.
void AboutBox::mousePressEvent(QMouseEvent* event) {
  event->accept();
  accept();
}

}  // namespace tarv::configurator
