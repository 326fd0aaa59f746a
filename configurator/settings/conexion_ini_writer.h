// Conexion.ini as the configurator writes it for the service.
#pragma once

#include <string>

#include "common/conexion_ini.h"
#include "platform/ini/file_system.h"
#include "platform/status/result.h"

namespace tarv::settings {

// What the service-connection dialog holds, and what the file is written from.
struct ServiceConnectionFields {
  std::string conexion;  // the connection choice as shown: "L (LOCAL)", "R (REMOTA)" or typed
  std::string servidor;
  std::string protocolo;
  std::string carpeta_datos;  // the Microsip data folder, normally ending with "/"
  std::string empresa;        // the company database file, e.g. "AD2000.fdb"
  std::string usuario;
  std::string password;
};

// "Conexion.ini" in `folder` (a folder text, normally ending with "/").
std::string ConexionIniPath(const std::string& folder);

// Conexion.ini as it will be written: its new bytes.
struct ConexionIniChange {
  std::string bytes;
};

// The change that writes section CONEXION of the Conexion.ini in `folder` from `fields`, checked
// whole before anything is written: the keys go in this order and letter case: "PASSWD", "Usuario",
// "Servidor", "Datos", "TipoConexion" (the protocol), "Empresa" and "LR", the first character of
// the connection choice ("L" when it is empty). A new file (also when the folder does not exist
// yet) holds just that section, in UTF-8; an existing one keeps every other line and its own
// encoding and line ends, gets the values of its keys (matched without regard to case) replaced in
// place and the missing keys added at the end of the section. Reads the existing file through
// connection::ReadConexionText, with its bound. Writes nothing. A connection::ConexionFailure says
// why the file cannot take the change: what keeps it from being read, a value its encoding cannot
// hold, or a result beyond the bound.
Result<ConexionIniChange> PrepareConexionIni(const ini::FileSystem& files,
                                             const std::string& folder,
                                             const ServiceConnectionFields& fields);

// Makes `folder`, the folder of Conexion.ini, when it does not exist (one level). Fails with the
// message "No existe y no se puede crear la siguiente ruta \r" + `folder`.
Status CrearCarpeta(const std::string& folder);

// GrabaIni: writes `change` as the Conexion.ini in `folder`, which must exist, in one atomic
// replace; the file ends up readable by its owner only, since it holds the password. Fails with a
// connection::ConexionFailure carrying the system's failure.
Status GrabaIni(ini::FileSystem& files, const std::string& folder, const ConexionIniChange& change);

}  // namespace tarv::settings
