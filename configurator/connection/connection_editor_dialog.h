#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "configurator/connection/connection_editor.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarv::connection {

// The Microsip connection editor: a modal window over a ConnectionEditorController, with "Tipo de
// conexión:", "Nombre:", "Servidor:", "Protocolo:", "Carpeta de datos:" and the buttons "Aceptar",
// "Cancelar" and "Eliminar...". Enter moves from input to input as the controller says.
class ConnectionEditorDialog : public QDialog {
 public:
  // `controller` must outlive this window.
  explicit ConnectionEditorDialog(ConnectionEditorController& controller,
                                  QWidget* parent = nullptr);

  // Shows the window modally with `caption` for `mode` (and the connection `name` in
  // EditorMode::kOpen). True when the connection list changed and the login must read it again.
  bool Open(EditorMode mode, const std::string& name, const QString& caption);

 private:
  // Controller's inputs → window, and back.
  void ShowFields();
  void TakeFields();
  void Finish(ConnectionEditorController::Result result);
  QWidget* WidgetFor(EditorField field) const;

  ConnectionEditorController& controller_;
  QComboBox* type_;
  QLineEdit* name_;
  QLineEdit* server_;
  QComboBox* protocol_;
  QLineEdit* folder_;
  QPushButton* accept_;
  bool refill_ = false;
};

}  // namespace tarv::connection
