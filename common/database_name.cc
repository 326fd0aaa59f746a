/*
 * Derives database names and connection parameters from Conexion.ini's keys. The company and users
 * databases share the remote prefix and the provider choice, and differ only in path and character
 * set.
 */
#include "common/database_name.h"

namespace tarv::connection {

bool IsRemote(const ConexionIni& ini) { return ini.lr == "R"; }

std::string DatabaseName(bool remote, std::string_view server, std::string_view path) {
  // Server "srv" and path "C:/Datos/EMP.fdb" give "srv:C:/Datos/EMP.fdb"; an empty server still
  // adds the colon.
  std::string name = remote ? std::string(server) + ":" : std::string();
  return name.append(path);
}

fb::Providers ProvidersFor(bool remote) {
  return remote ? fb::Providers::kClientDefault : fb::Providers::kLocalServerFirst;
}

std::string CompanyDatabaseName(const ConexionIni& ini) {
  // DATOS and EMPRESA are joined without a separator, so DATOS must end with one.
  return DatabaseName(IsRemote(ini), ini.servidor, ini.datos + ini.empresa);
}

std::string UsersDatabaseName(const ConexionIni& ini) {
  return DatabaseName(IsRemote(ini), ini.servidor, ini.datos + "/System/Config.fdb");
}

fb::ConnectionParams CompanyConnectionParams(const ConexionIni& ini) {
  fb::ConnectionParams params;
  params.database = CompanyDatabaseName(ini);
  params.user = ini.usuario;
  params.password = ini.passwd;
  params.lc_ctype = "ISO8859_1";
  params.providers = ProvidersFor(IsRemote(ini));
  return params;
}

fb::ConnectionParams UsersConnectionParams(const ConexionIni& ini) {
  fb::ConnectionParams params;
  params.database = UsersDatabaseName(ini);
  params.user = ini.usuario;
  params.password = ini.passwd;
  params.providers = ProvidersFor(IsRemote(ini));
  return params;
}

}  // namespace tarv::connection
