#include "common/database_name.h"

namespace tarv::connection {
namespace {

std::string ServerPrefix(const ConexionIni& ini) { return IsRemote(ini) ? ini.servidor + ":" : std::string(); }

fb::Providers ProvidersFor(const ConexionIni& ini) {
  return IsRemote(ini) ? fb::Providers::kClientDefault : fb::Providers::kLocalServerFirst;
}

}  // namespace

bool IsRemote(const ConexionIni& ini) { return ini.lr == "R"; }

std::string CompanyDatabaseName(const ConexionIni& ini) { return ServerPrefix(ini) + ini.datos + ini.empresa; }

std::string UsersDatabaseName(const ConexionIni& ini) {
  return ServerPrefix(ini) + ini.datos + "/System/Config.fdb";
}

fb::ConnectionParams CompanyConnectionParams(const ConexionIni& ini) {
  fb::ConnectionParams params;
  params.database = CompanyDatabaseName(ini);
  params.user = ini.usuario;
  params.password = ini.passwd;
  params.lc_ctype = "ISO8859_1";
  params.providers = ProvidersFor(ini);
  return params;
}

fb::ConnectionParams UsersConnectionParams(const ConexionIni& ini) {
  fb::ConnectionParams params;
  params.database = UsersDatabaseName(ini);
  params.user = ini.usuario;
  params.password = ini.passwd;
  params.providers = ProvidersFor(ini);
  return params;
}

}  // namespace tarv::connection
