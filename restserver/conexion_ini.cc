#include "restserver/conexion_ini.h"

#include "platform/ini/ini_file.h"
#include "platform/ini/local_file_system.h"

namespace tarv::rest {

connection::ConexionIni ReadConexionIni(const std::string& path) {
  ini::LocalFileSystem disk(ini::kSettingsFileMaxBytes);
  ini::IniDocument document = ini::IniFile(disk, path).Read();
  connection::ConexionIni values;
  values.lr = document.GetString("CONEXION", "LR");
  values.servidor = document.GetString("CONEXION", "SERVIDOR");
  values.datos = document.GetString("CONEXION", "DATOS");
  values.empresa = document.GetString("CONEXION", "EMPRESA");
  values.usuario = document.GetString("CONEXION", "USUARIO");
  values.passwd = document.GetString("CONEXION", "PASSWD");
  return values;
}

}  // namespace tarv::rest
