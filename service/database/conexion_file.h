// Conexion.ini as the service reads it: the keys of its company database, or the status file's text.
#ifndef TARV_SERVICE_DATABASE_CONEXION_FILE_H_
#define TARV_SERVICE_DATABASE_CONEXION_FILE_H_

#include <optional>
#include <string>

#include "common/conexion_ini.h"
#include "platform/ini/file_system.h"

namespace tarv::service {

// What reading Conexion.ini gave: its keys, or the error text of the service's connect.
struct ConexionFile {
  std::optional<connection::ConexionIni> ini;
  std::string error;
};

// Reads the Conexion.ini at `path` on `files` (connection::ReadConexionIni). Missing: "Verifique que
// exista el archivo Conexion.ini en la siguiente ruta: " and the path; a file the service's user may
// not read: a text that names that user; anything else that keeps it from being read: the missing
// text with the reason after the path (connection::ConexionFileReason). The error never holds the
// file's contents.
ConexionFile ReadConexionFile(const ini::FileSystem& files, const std::string& path);

}  // namespace tarv::service

#endif  // TARV_SERVICE_DATABASE_CONEXION_FILE_H_
