/*
 * Drives the connection dialog. FormShow fills the fields from saved preferences, with defaults,
 * and cConexionChange keeps the server field in step with the local or remote choice.
 * ProbarYGuardar checks the fields, tests a connection, prepares Conexion.ini, saves the
 * preferences, makes the folder and writes the file, in that order. Each failure is shown in a
 * message box and stops the sequence.
 */
#include "configurator/settings/datos_conexion.h"

#include <utility>

#include "common/connect_errors.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/status/failure.h"
#include "platform/text/latin1.h"

namespace tarv::settings {

DatosConexion::DatosConexion(SettingsRows& settings, desktop::MessageBoxes& boxes,
                             std::string path_conexion)
    : settings_(settings), boxes_(boxes), path_conexion_(std::move(path_conexion)) {}

void DatosConexion::FormShow() {
  // A failing read shows its message; fields set before the failure keep their new values.
  const Status read = CatchingFailures([&] {
    const std::string tipo = settings_.GetPrefer("TipoCon");
    // An empty choice counts as local; any value other than kLocal makes the dialog remote and
    // enables the saved server.
    if (!tipo.empty() && tipo != kLocal) {
      fields_.conexion = kRemota;
      fields_.servidor_habilitado = true;
      fields_.servidor = settings_.GetPrefer("ServidorCon");
    } else {
      fields_.conexion = kLocal;
      fields_.servidor_habilitado = false;
      fields_.servidor = "LOCALHOST";
    }
    fields_.protocolo = settings_.GetPrefer("ProtocoloCon");
    if (fields_.protocolo.empty()) fields_.protocolo = "TCP";
    fields_.carpeta_datos = settings_.GetPrefer("CarpetaDatosCon");
    fields_.empresa = settings_.GetPrefer("EmpresaCon");
    fields_.usuario = settings_.GetPrefer("UsuarioCon");
    if (fields_.usuario.empty()) fields_.usuario = "SYSDBA";
    fields_.password = settings_.GetPrefer("PassCon");
    return Status::OK();
  });
  if (!read.ok()) boxes_.Error(read.message());
}

void DatosConexion::cConexionChange() {
  if (fields_.conexion == kLocal) {
    fields_.servidor_habilitado = false;
    fields_.servidor = "localhost";
  } else {
    fields_.servidor_habilitado = true;
  }
}

Status DatosConexion::FaltaDato() const {
  // Checked in this order; the first empty field gives the message shown.
  const struct {
    const std::string& value;
    const char* message;
  } checks[] = {
      {fields_.servidor, "Indique un servidor."},
      {fields_.protocolo, "Indique un protocolo."},
      {fields_.carpeta_datos, "Indique la carpeta de datos."},
      {fields_.empresa, "Indique la empresa."},
      {fields_.usuario, "Indique el usuario."},
      {fields_.password, "Indique el password."},
  };
  for (const auto& check : checks) {
    if (check.value.empty()) return Status::Refused(check.message);
  }
  return Status::OK();
}

Status DatosConexion::SinLugarEnLaEmpresa() const {
  const struct {
    const std::string& value;
    const char* name;
  } rows[] = {
      {fields_.conexion, "La conexión"},   {fields_.servidor, "El servidor"},
      {fields_.protocolo, "El protocolo"}, {fields_.carpeta_datos, "La carpeta de datos"},
      {fields_.empresa, "La empresa"},     {fields_.usuario, "El usuario"},
  };
  for (const auto& row : rows) {
    // Outside gives the characters Latin-1 cannot hold; the first field with any is refused, with
    // those characters listed.
    const std::string outside = latin1::Outside(row.value);
    if (!outside.empty()) {
      return Status::Refused(
          std::string(row.name) +
          " lleva caracteres que la base de datos de la empresa no puede guardar: " + outside +
          ".");
    }
  }
  return Status::OK();
}

bool DatosConexion::ProbarYGuardar() {
  // Missing data is reported before unstorable characters, and both before any connection is
  // tried.
  for (const Status& refused : {FaltaDato(), SinLugarEnLaEmpresa()}) {
    if (!refused.ok()) {
      boxes_.Information(refused.message());
      return false;
    }
  }
  try {
    // Conectar shows its own success box; a database failure here or in GuardarFilas lands in the
    // fb::Error handler below.
    Conectar();
    // The file is checked whole before any row is saved: a file that cannot take the connection
    // leaves the rows and the file as they were.
    const Result<ConexionIniChange> change = PrepareConexionIni(files_, path_conexion_, fields_);
    if (!change.ok()) {
      boxes_.Error(FileMessage(change.status()));
      return false;
    }
    GuardarFilas();
    // A folder that cannot be made is told as any failure of the connection is.
    if (const Status folder = CrearCarpeta(path_conexion_); !folder.ok()) {
      boxes_.Error(connection::MensajesErrorConexion(folder.message(),
                                                     connection::MessageVariant::kDesktop));
      return false;
    }
    if (const Status written = GrabaIni(files_, path_conexion_, *change); !written.ok()) {
      boxes_.Error(FileMessage(written));
      return false;
    }
  } catch (const fb::Error& e) {
    boxes_.Error(connection::MensajesErrorConexion(e, connection::MessageVariant::kDesktop));
    return false;
  }
  boxes_.Information("Se ha generado correctamente el archivo.");
  return true;
}

std::string DatosConexion::FileMessage(const Status& failure) const {
  // For example, the reason "acceso denegado" with folder "C:/Datos/" gives "No se puede generar
  // el archivo C:/Datos/Conexion.ini: acceso denegado."
  return "No se puede generar el archivo " + ConexionIniPath(path_conexion_) + ": " +
         failure.message() + ".";
}

void DatosConexion::Conectar() {
  fb::ConnectionParams params;
  // Joined with no separator, so carpeta_datos must end with one: "LOCALHOST", "C:/Datos/" and
  // "AD2000.fdb" give "LOCALHOST:C:/Datos/AD2000.fdb".
  params.database = fields_.servidor + ":" + fields_.carpeta_datos + fields_.empresa;
  params.user = fields_.usuario;
  params.password = fields_.password;
  // The attachment only tests the connection and is dropped at once.
  fb::Attachment(params).Disconnect();
  boxes_.Information("Conexión exitosa.");
}

void DatosConexion::GuardarFilas() {
  settings_.GuardaPrefer("TipoCon", fields_.conexion);
  settings_.GuardaPrefer("ServidorCon", fields_.servidor);
  settings_.GuardaPrefer("ProtocoloCon", fields_.protocolo);
  settings_.GuardaPrefer("CarpetaDatosCon", fields_.carpeta_datos);
  settings_.GuardaPrefer("EmpresaCon", fields_.empresa);
  settings_.GuardaPrefer("UsuarioCon", fields_.usuario);
  // The password is saved as empty text here; it reaches only Conexion.ini, so FormShow later
  // reads it back empty.
  settings_.GuardaPrefer("PassCon", "");
}

}  // namespace tarv::settings
