#include "configurator/connection/microsip_connection.h"

#include "common/database_name.h"
#include "platform/firebird/ascii_case.h"
#include "platform/registry/registry_error.h"

namespace tarv::connection {
namespace {

constexpr auto kMachine = registry::RootKey::kLocalMachine;
constexpr std::string_view kMicrosipRole = "USUARIO_MICROSIP";

fb::ConnectionParams ParamsFor(const MicrosipConnection& connection, std::string_view file,
                               const Credentials& login) {
  fb::ConnectionParams params;
  params.database = DatabaseName(connection.remote, connection.server,
                                 connection.data_folder + std::string(file));
  params.user = login.user;
  params.password = login.password;
  if (!IsSysdba(login.user)) params.role = kMicrosipRole;
  params.providers = ProvidersFor(connection.remote);
  return params;
}

}  // namespace

std::string ConnectionKey(std::string_view name) {
  return std::string(kConnectionListKey) + "\\" + std::string(name);
}

std::vector<std::string> ConnectionNames(const registry::Registry& registry) {
  try {
    return registry.SubkeyNames(kMachine, kConnectionListKey);
  } catch (const registry::RegistryError&) {
    return {};
  }
}

bool IsSysdba(std::string_view user) { return fb::AsciiUpper(user) == "SYSDBA"; }

MicrosipConnection ReadMicrosipConnection(const registry::Registry& registry,
                                          std::string_view name) {
  const std::string key = ConnectionKey(name);
  MicrosipConnection connection;
  connection.remote = registry.GetRegistryData(kMachine, key, "Tipo de Acceso").ToText() == "0";
  if (connection.remote)
    connection.server = registry.GetRegistryData(kMachine, key, "Nombre del servidor").ToText();
  connection.data_folder = registry.GetRegistryData(kMachine, key, "Directorio de Datos").ToText();
  return connection;
}

fb::ConnectionParams UsersDatabaseParams(const MicrosipConnection& connection,
                                         const Credentials& login) {
  return ParamsFor(connection, "System/Config.fdb", login);
}

fb::ConnectionParams CompanyDatabaseParams(const MicrosipConnection& connection,
                                           std::string_view company, const Credentials& login) {
  fb::ConnectionParams params = ParamsFor(connection, std::string(company) + ".fdb", login);
  params.lc_ctype = "ISO8859_1";
  return params;
}

}  // namespace tarv::connection
