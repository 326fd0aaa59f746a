// The dialog that tests the service's database connection and writes Conexion.ini.
#pragma once

#include <QDialog>
#include <string>

#include "configurator/settings/datos_conexion.h"

class QComboBox;
class QLineEdit;

namespace tarv::settings {

// A thin modal dialog over DatosConexion. Each showing reloads its fields from the settings rows;
// "Probar y guardar conexión" closes it once the file is written, "Cancelar" closes it at once.
class TfmDatosConexion : public QDialog {
 public:
  // `settings` (the general parameters page's open rows) and `boxes` must outlive the dialog;
  // `path_conexion` is the folder where Conexion.ini goes.
  TfmDatosConexion(SettingsRows& settings, desktop::MessageBoxes& boxes, std::string path_conexion,
                   QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Shows what the controller holds.
  void ShowFields();
  void ShowServidor();

  DatosConexion dialog_;
  QComboBox* c_conexion_ = nullptr;
  QLineEdit* e_servidor_ = nullptr;
  QLineEdit* e_protocolo_ = nullptr;
  QLineEdit* e_carpeta_datos_ = nullptr;
  QLineEdit* e_empresa_ = nullptr;
  QLineEdit* e_usuario_ = nullptr;
  QLineEdit* e_password_ = nullptr;
};

}  // namespace tarv::settings
