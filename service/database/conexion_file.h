// Conexion.ini as the service reads it: the keys of its company database, or the status file's
// text.
#ifndef TARV_SERVICE_DATABASE_CONEXION_FILE_H_
#define TARV_SERVICE_DATABASE_CONEXION_FILE_H_

#include <string>

#include "common/conexion_ini.h"
#include "platform/ini/file_system.h"
#include "platform/status/result.h"

namespace tarv::service {

// Reads the Conexion.ini at `path` on `files` (connection::ReadConexionIni): its keys, or a failure
// of kind kFailed whose message is the error text of the service's connect. Missing: "Verifique que
// exista el archivo Conexion.ini en la siguiente ruta: " and the path; a file the service's user
// may not read: a text that names that user; anything else that keeps it from being read: the
// missing text with the reason after the path (connection::ConexionFileReason). The message never
// holds the file's contents.
Result<connection::ConexionIni> ReadConexionFile(const ini::FileSystem& files,
                                                 const std::string& path);

}  // namespace tarv::service

#endif  // TARV_SERVICE_DATABASE_CONEXION_FILE_H_
