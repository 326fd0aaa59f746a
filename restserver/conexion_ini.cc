#include "restserver/conexion_ini.h"

#include "platform/ini/local_file_system.h"

namespace tarv::rest {

Result<connection::ConexionIni> ReadRestConexionIni(const std::string& path) {
  connection::ConexionIniRead read = connection::ReadConexionIni(ini::LocalFileSystem(), path);
  if (read.ini) return std::move(*read.ini);
  std::string error =
      "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " + path + "\\";
  switch (read.error.problem) {
    case connection::ConexionFileProblem::kMissing:
    case connection::ConexionFileProblem::kNotRegular:
      return Status::Failed(error);
    default:
      return Status::Failed(error + " (" + connection::ConexionFileReason(read.error) + ")");
  }
}

}  // namespace tarv::rest
