// Conexion.ini, the file that tells the service which company database to open.
#ifndef TARV_SERVICE_CONEXION_FILE_H_
#define TARV_SERVICE_CONEXION_FILE_H_

#include "common/database_name.h"
#include "platform/ini/ini_document.h"

namespace tarv::service {

// The keys LR, SERVIDOR, DATOS, EMPRESA, USUARIO and PASSWD of section CONEXION, matched without regard
// to letter case; a missing key reads as empty. SERVIDOR is read only when LR is exactly "R".
connection::ConexionIni ReadConexionIni(const ini::IniDocument& document);

}  // namespace tarv::service

#endif  // TARV_SERVICE_CONEXION_FILE_H_
