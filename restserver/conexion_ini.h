// Reading the service connection file "Conexion.ini" beside the program.
#pragma once

#include <string>

#include "common/database_name.h"

namespace tarv::rest {

// The keys LR, SERVIDOR, DATOS, EMPRESA, USUARIO and PASSWD of section CONEXION of the INI file at
// `path` (names match whatever their case; a missing key reads empty). The caller checks that the
// file exists. Throws std::system_error when it cannot be read; the text never holds the contents.
connection::ConexionIni ReadConexionIni(const std::string& path);

}  // namespace tarv::rest
