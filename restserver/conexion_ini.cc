/*
 * Reads Conexion.ini through the local file system and, when that fails, turns the status into a
 * fixed Spanish text that points at the file's path.
 */
#include "restserver/conexion_ini.h"

#include "platform/ini/local_file_system.h"

namespace tarv::rest {

Result<connection::ConexionIni> ReadRestConexionIni(const std::string& path) {
  Result<connection::ConexionIni> read = connection::ReadConexionIni(ini::LocalFileSystem(), path);
  if (read.ok()) return read;
  std::string error =
      "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " + path + "\\";
  // A missing or non-regular file gets the bare text; every other problem also gets the underlying
  // status message in parentheses.
  switch (connection::ProblemOf(read.status())) {
    case connection::ConexionFileProblem::kMissing:
    case connection::ConexionFileProblem::kNotRegular:
      return Status::Failed(error);
    default:
      return Status::Failed(error + " (" + read.status().message() + ")");
  }
}

}  // namespace tarv::rest
