/*
 * Builds the "Eliminar log" dialog: a folder field and "Aceptar", which hands the field's text to
 * the log cleanup, and the cleanup asks, deletes and reports. The click does not close the dialog.
 */
#include "configurator/log/log_cleanup_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/desktop/display_text.h"

namespace tarv::configurator {

TfmEliminarLog::TfmEliminarLog(desktop::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), cleanup_(boxes), edRuta_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Eliminar log"));
  setObjectName(QStringLiteral("fmEliminarLog"));

  edRuta_->setObjectName(QStringLiteral("edRuta"));
  edRuta_->setMinimumWidth(320);
  auto* label = new QLabel(QStringLiteral("&Ruta de la API"), this);
  label->setBuddy(edRuta_);
  auto* accept = new QPushButton(QStringLiteral("Aceptar"), this);
  accept->setObjectName(QStringLiteral("Button1"));
  accept->setDefault(true);
  connect(accept, &QPushButton::clicked, this,
          [this] { cleanup_.Eliminar(edRuta_->text().toStdString()); });

  auto* group = new QGroupBox(QStringLiteral("Eliminación de log "), this);
  auto* fields = new QVBoxLayout(group);
  fields->addWidget(label);
  fields->addWidget(edRuta_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(accept);
  auto* layout = new QVBoxLayout(this);
  // The dialog keeps its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(group);
  layout->addLayout(buttons);
}

void TfmEliminarLog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show, such as a restore from the task bar, keeps what was typed; only a show by
  // the program puts the usual folder back.
  if (event->spontaneous()) return;
  edRuta_->setText(desktop::DisplayText(kApiFolder));
}

}  // namespace tarv::configurator
