#pragma once

#include <QDialog>

#include "configurator/reports/printer_chooser.h"

class QComboBox;

namespace tarv::reports {

// The printer chooser window "Lista de Impresoras": a list of the installed printers with "Aceptar"
// and "Cancelar", and no title-bar buttons. Each time it is shown it fills itself anew
// (PrinterChooser::FormShow); "Aceptar" stores the choice and closes (accepted) when the chooser
// takes it; "Cancelar" and Esc close without storing (rejected).
class TfmImpresoras : public QDialog {
 public:
  // Keeps references to the arguments, which must outlive the window.
  TfmImpresoras(const PrinterList& printers, registry::Registry& registry,
                desktop::MessageBoxes& boxes, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  PrinterChooser chooser_;
  QComboBox* printer_box_;  // ComboBox1
};

}  // namespace tarv::reports
