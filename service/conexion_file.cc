#include "service/conexion_file.h"

namespace tarv::service {

connection::ConexionIni ReadConexionIni(const ini::IniDocument& document) {
  static constexpr std::string_view kSection = "CONEXION";
  connection::ConexionIni ini;
  ini.lr = document.GetString(kSection, "LR");
  if (connection::IsRemote(ini)) ini.servidor = document.GetString(kSection, "SERVIDOR");
  ini.empresa = document.GetString(kSection, "EMPRESA");
  ini.datos = document.GetString(kSection, "DATOS");
  ini.usuario = document.GetString(kSection, "USUARIO");
  ini.passwd = document.GetString(kSection, "PASSWD");
  return ini;
}

}  // namespace tarv::service
