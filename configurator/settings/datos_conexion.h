// The service-connection dialog without its widgets: test a connection, remember it, write
// Conexion.ini.
#pragma once

#include <string>
#include <string_view>

#include "configurator/settings/conexion_ini_writer.h"
#include "configurator/settings/settings_rows.h"
#include "platform/desktop/message_boxes.h"
#include "platform/ini/local_file_system.h"

namespace tarv::settings {

// What the dialog's controls hold; the widgets copy every edit here.
struct DatosConexionFields : ServiceConnectionFields {
  bool servidor_habilitado = false;  // the server field is editable only for a remote connection
};

// TfmDatosConexion's logic. Its settings rows go into the general parameters page's open
// transaction and become permanent with the page's next successful save.
class DatosConexion {
 public:
  static constexpr std::string_view kLocal = "L (LOCAL)";
  static constexpr std::string_view kRemota = "R (REMOTA)";

  // `settings` and `boxes` must outlive this object; `path_conexion` is the page's folder field,
  // where Conexion.ini goes.
  DatosConexion(SettingsRows& settings, desktop::MessageBoxes& boxes, std::string path_conexion);

  // FormShow: the fields from the rows TipoCon, ServidorCon, ProtocoloCon ("TCP" when empty),
  // CarpetaDatosCon, EmpresaCon, UsuarioCon ("SYSDBA" when empty) and PassCon. A TipoCon other than
  // empty or "L (LOCAL)" chooses a remote connection with the stored server; otherwise the
  // connection is local, on "LOCALHOST". A failed read shows its text in an error box.
  void FormShow();

  // cConexionChange: "L (LOCAL)" locks the server field on "localhost"; any other choice unlocks
  // it.
  void cConexionChange();

  // "Probar y guardar conexión": the first empty field of server, protocol, folder, company, user
  // and password stops it with its message, and so does the first field of a settings row with a
  // character the company database cannot keep (SinLugarEnLaEmpresa). Then it connects to server +
  // ":" + folder + company as the user (no role, no character set) and says "Conexión exitosa.",
  // stores the seven rows (PassCon empty: the password stays out of the database, which every ERP
  // user can read) and writes Conexion.ini (GrabaIni), and says "Se ha generado correctamente el
  // archivo.". The file is checked whole (PrepareConexionIni) before any row is stored: one that
  // cannot take the connection (a FIFO, too large, not text, a value its encoding lacks) stops it
  // with "No se puede generar el archivo " + its path + ": " + the reason, as does a file that
  // cannot be written. Any other failure shows its connect-error text (MensajesErrorConexion) in an
  // error box. True when the file was written and the dialog may close.
  bool ProbarYGuardar();

  DatosConexionFields& fields() { return fields_; }
  const std::string& path_conexion() const { return path_conexion_; }

 private:
  // OK when every field is filled; else refused (kRefused) with the first empty field's message.
  Status FaltaDato() const;
  // OK when every field kept in a settings row fits the company database (ISO8859_1); else refused
  // (kRefused) with a message naming the first field that does not and the characters it lacks.
  Status SinLugarEnLaEmpresa() const;
  // Conectar: opens the test connection and closes it again. Throws fb::Error.
  void Conectar();
  void GuardarFilas();
  // The error box's text for a Conexion.ini that cannot take the change (a
  // connection::ConexionFailure).
  std::string FileMessage(const Status& failure) const;

  SettingsRows& settings_;
  desktop::MessageBoxes& boxes_;
  std::string path_conexion_;
  DatosConexionFields fields_;
  ini::LocalFileSystem files_;
};

}  // namespace tarv::settings
