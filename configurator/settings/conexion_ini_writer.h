// Conexion.ini as the configurator writes it for the service.
#pragma once

#include <string>

namespace tarv::settings {

// What the service-connection dialog holds, and what the file is written from.
struct ServiceConnectionFields {
  std::string conexion;       // the connection choice as shown: "L (LOCAL)", "R (REMOTA)" or typed
  std::string servidor;
  std::string protocolo;
  std::string carpeta_datos;  // the Microsip data folder, normally ending with "/"
  std::string empresa;        // the company database file, e.g. "AD2000.fdb"
  std::string usuario;
  std::string password;
};

// GrabaIni: writes section CONEXION of "Conexion.ini" in `folder` (a folder text, normally ending with
// "/"), creating the folder (one level) when it does not exist. The keys go in this order and letter
// case: "PASSWD", "Usuario", "Servidor", "Datos", "TipoConexion" (the protocol), "Empresa" and "LR",
// the first character of the connection choice ("L" when it is empty). A new file holds just that
// section; an existing one keeps every other line, gets the values of its keys (matched without regard
// to case) replaced in place and the missing keys added at the end of the section. The file ends up
// readable by its owner only, since it holds the password.
// Throws std::runtime_error "No existe y no se puede crear la siguiente ruta \r" + `folder` when the
// folder cannot be made, and std::system_error (naming the file, never its contents) when the file
// cannot be read or written.
void GrabaIni(const std::string& folder, const ServiceConnectionFields& fields);

}  // namespace tarv::settings
