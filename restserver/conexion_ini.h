// Conexion.ini as the REST server reads it beside the program.
#pragma once

#include <optional>
#include <string>

#include "common/conexion_ini.h"

namespace tarv::rest {

// What reading Conexion.ini gave the REST server: its keys, or the text of why not.
struct RestConexionIni {
  std::optional<connection::ConexionIni> ini;
  std::string error;
};

// Reads the Conexion.ini at `path` (connection::ReadConexionIni). A missing file, and anything else
// than a regular file standing there: "Verifique que exista el archivo Conexion.ini en la siguiente
// ruta: " + path + "\"; any other failure: the same text with the reason after it
// (connection::ConexionFileReason). The text never holds the file's contents.
RestConexionIni ReadRestConexionIni(const std::string& path);

}  // namespace tarv::rest
