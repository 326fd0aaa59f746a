#include "configurator/settings/datos_conexion.h"

#include <exception>
#include <utility>
#include <variant>

#include "common/connect_errors.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/text/latin1.h"

namespace tarv::settings {

DatosConexion::DatosConexion(SettingsRows& settings, desktop::MessageBoxes& boxes,
                             std::string path_conexion)
    : settings_(settings), boxes_(boxes), path_conexion_(std::move(path_conexion)) {}

void DatosConexion::FormShow() {
  try {
    const std::string tipo = settings_.GetPrefer("TipoCon");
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
  } catch (const std::exception& e) {
    boxes_.Error(e.what());
  }
}

void DatosConexion::cConexionChange() {
  if (fields_.conexion == kLocal) {
    fields_.servidor_habilitado = false;
    fields_.servidor = "localhost";
  } else {
    fields_.servidor_habilitado = true;
  }
}

std::string DatosConexion::FaltaDato() const {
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
    if (check.value.empty()) return check.message;
  }
  return "";
}

std::string DatosConexion::SinLugarEnLaEmpresa() const {
  const struct {
    const std::string& value;
    const char* name;
  } rows[] = {
      {fields_.conexion, "La conexión"},   {fields_.servidor, "El servidor"},
      {fields_.protocolo, "El protocolo"}, {fields_.carpeta_datos, "La carpeta de datos"},
      {fields_.empresa, "La empresa"},     {fields_.usuario, "El usuario"},
  };
  for (const auto& row : rows) {
    const std::string outside = latin1::Outside(row.value);
    if (!outside.empty()) {
      return std::string(row.name) +
             " lleva caracteres que la base de datos de la empresa no puede guardar: " + outside +
             ".";
    }
  }
  return "";
}

bool DatosConexion::ProbarYGuardar() {
  for (const std::string& refused : {FaltaDato(), SinLugarEnLaEmpresa()}) {
    if (!refused.empty()) {
      boxes_.Information(refused);
      return false;
    }
  }
  try {
    Conectar();
    // The file is checked whole before any row is saved: a file that cannot take the connection
    // leaves the rows and the file as they were.
    const auto change = PrepareConexionIni(files_, path_conexion_, fields_);
    if (const auto* refused = std::get_if<connection::ConexionFileError>(&change)) {
      boxes_.Error(FileMessage(*refused));
      return false;
    }
    GuardarFilas();
    if (const auto failed = GrabaIni(files_, path_conexion_, std::get<ConexionIniChange>(change))) {
      boxes_.Error(FileMessage(*failed));
      return false;
    }
  } catch (const fb::Error& e) {
    boxes_.Error(connection::MensajesErrorConexion(e, connection::MessageVariant::kDesktop));
    return false;
  } catch (const std::exception& e) {
    boxes_.Error(connection::MensajesErrorConexion(e.what(), connection::MessageVariant::kDesktop));
    return false;
  }
  boxes_.Information("Se ha generado correctamente el archivo.");
  return true;
}

std::string DatosConexion::FileMessage(const connection::ConexionFileError& error) const {
  return "No se puede generar el archivo " + ConexionIniPath(path_conexion_) + ": " +
         connection::ConexionFileReason(error) + ".";
}

void DatosConexion::Conectar() {
  fb::ConnectionParams params;
  params.database = fields_.servidor + ":" + fields_.carpeta_datos + fields_.empresa;
  params.user = fields_.usuario;
  params.password = fields_.password;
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
  settings_.GuardaPrefer("PassCon", "");
}

}  // namespace tarv::settings
