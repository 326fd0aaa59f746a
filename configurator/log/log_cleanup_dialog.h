#pragma once

#include <QDialog>

#include "configurator/log/log_file_cleanup.h"

class QLineEdit;

namespace tarv::configurator {

// TfmEliminarLog, the dialog "Eliminar log": the folder of the service program ("Ruta de la API")
// and "Aceptar", which deletes the REST server's log files there after a question.
class TfmEliminarLog : public QDialog {
 public:
  // `boxes` must outlive the dialog.
  explicit TfmEliminarLog(desktop::MessageBoxes& boxes, QWidget* parent = nullptr);

 protected:
  // FormShow: offers the usual folder of the service program.
  void showEvent(QShowEvent* event) override;

 private:
  LogFileCleanup cleanup_;
  QLineEdit* edRuta_;
};

}  // namespace tarv::configurator
