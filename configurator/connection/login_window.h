#pragma once

#include <QString>
#include <QWidget>

#include "configurator/connection/connection_editor.h"
#include "configurator/connection/login_controller.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarv::connection {

class ConnectionEditorDialog;

// The login window "Bienvenido", the program's first window: user name, connection and password,
// "Aceptar" and "Cancelar". Enter moves from the user name to the connection, the password and
// "Aceptar". The connection list's context menu opens the connection editor ("Abrir conexión",
// "Nueva conexión"). The window hides once the main window has taken over; "Cancelar" closes it,
// which ends the program while no other window is shown.
class LoginWindow : public QWidget {
 public:
  // Runs the controller's creation (connection list, ConfigQX.ini). Both controllers must outlive
  // this window.
  LoginWindow(LoginController& login, ConnectionEditorController& editor,
              QWidget* parent = nullptr);

 private:
  void ShowConnections();
  void Accept();
  void OpenEditor(EditorMode mode, const QString& caption);

  LoginController& login_;
  ConnectionEditorDialog* editor_;
  QLineEdit* user_;
  QComboBox* connection_;
  QLineEdit* password_;
  QPushButton* accept_;
};

}  // namespace tarv::connection
