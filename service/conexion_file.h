// Conexion.ini, the file that tells the service which company database to open.
#ifndef TARV_SERVICE_CONEXION_FILE_H_
#define TARV_SERVICE_CONEXION_FILE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "common/database_name.h"
#include "platform/ini/file_system.h"
#include "platform/ini/ini_document.h"

namespace tarv::service {

// The largest Conexion.ini the service reads: the file holds six short keys.
inline constexpr std::size_t kConexionIniLimit = 64 * 1024;

// The keys LR, SERVIDOR, DATOS, EMPRESA, USUARIO and PASSWD of section CONEXION, matched without regard
// to letter case; a missing key reads as empty. SERVIDOR is read only when LR is exactly "R".
connection::ConexionIni ReadConexionIni(const ini::IniDocument& document);

// What reading Conexion.ini gave: its keys, or the error text of the service's connect.
struct ConexionFile {
  std::optional<connection::ConexionIni> ini;
  std::string error;
};

// Reads the Conexion.ini at `path` on `files`, a regular file of at most kConexionIniLimit bytes, never
// waiting on whatever else stands in its place. Missing: "Verifique que exista el archivo Conexion.ini
// en la siguiente ruta: " and the path; anything else than such a file, or a failed read: the same text
// with the reason after the path; a file the service's user may not read: a text that names that user.
// The error never holds the file's contents.
ConexionFile ReadConexionFile(const ini::FileSystem& files, const std::string& path);

}  // namespace tarv::service

#endif  // TARV_SERVICE_CONEXION_FILE_H_
