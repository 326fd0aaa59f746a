/*
 * Qt window around PrinterChooser. The constructor builds the combo box and the buttons, and
 * showEvent refills the box from FormShow each time the window appears. "Aceptar" passes the box's
 * text to Aceptar and closes the dialog only when the text is taken.
 */
#include "configurator/reports/printers_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/desktop/window_frame.h"

namespace tarv::reports {

TfmImpresoras::TfmImpresoras(const PrinterList& printers, registry::Registry& registry,
                             desktop::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, desktop::kTitleOnlyDialogFrame),
      chooser_(printers, registry, boxes),
      printer_box_(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("Lista de Impresoras"));
  setObjectName(QStringLiteral("fmImpresoras"));
  printer_box_->setObjectName(QStringLiteral("ComboBox1"));
  // Sized for 32 characters whatever the printers' names are; the fixed-size layout below keeps
  // the window at that size.
  printer_box_->setMinimumContentsLength(32);
  printer_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  auto* label = new QLabel(QStringLiteral("&Seleccionar impresora"), this);
  label->setBuddy(printer_box_);

  auto* accept_button = new QPushButton(QStringLiteral("&Aceptar"), this);
  accept_button->setObjectName(QStringLiteral("btnAceptar"));
  accept_button->setDefault(true);
  auto* cancel_button = new QPushButton(QStringLiteral("&Cancelar"), this);
  cancel_button->setObjectName(QStringLiteral("btnCancelar"));
  // A refused or unstored choice leaves the window open, and the chooser has already shown why.
  connect(accept_button, &QPushButton::clicked, this, [this] {
    if (chooser_.Aceptar(printer_box_->currentText().toStdString())) accept();
  });
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(accept_button);
  buttons->addWidget(cancel_button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(printer_box_);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmImpresoras::showEvent(QShowEvent* event) {
  const PrinterChoice choice = chooser_.FormShow();
  // Cleared first because the window may be shown more than once, and each show would otherwise
  // append the printers again.
  printer_box_->clear();
  for (const std::string& name : choice.printers)
    printer_box_->addItem(QString::fromStdString(name));
  printer_box_->setPlaceholderText(QString::fromStdString(choice.prompt));
  // An index of -1 leaves nothing selected, which is when Qt shows the placeholder prompt set
  // above.
  printer_box_->setCurrentIndex(choice.selected);
  printer_box_->setFocus();
  QDialog::showEvent(event);
}

}  // namespace tarv::reports
