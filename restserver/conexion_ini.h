// Conexion.ini as the REST server reads it beside the program.
#pragma once

#include <string>

#include "common/conexion_ini.h"
#include "platform/status/result.h"

namespace tarv::rest {

// Reads the Conexion.ini at `path` (connection::ReadConexionIni): its keys, or the failure. A
// missing file, and anything else than a regular file standing there: "Verifique que exista el
// archivo Conexion.ini en la siguiente ruta: " + path + "\"; any other failure: the same text with
// the reason after it (connection::ConexionFileReason). The text never holds the file's contents.
Result<connection::ConexionIni> ReadRestConexionIni(const std::string& path);

}  // namespace tarv::rest
