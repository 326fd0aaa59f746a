#include "restserver/conexion_ini.h"

#include "platform/ini/local_file_system.h"

namespace tarv::rest {

RestConexionIni ReadRestConexionIni(const std::string& path) {
  connection::ConexionIniRead read = connection::ReadConexionIni(ini::LocalFileSystem(), path);
  if (read.ini) return {std::move(read.ini), ""};
  std::string error = "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " + path + "\\";
  switch (read.error.problem) {
    case connection::ConexionFileProblem::kMissing:
    case connection::ConexionFileProblem::kNotRegular:
      return {std::nullopt, error};
    default:
      return {std::nullopt, error + " (" + connection::ConexionFileReason(read.error) + ")"};
  }
}

}  // namespace tarv::rest
