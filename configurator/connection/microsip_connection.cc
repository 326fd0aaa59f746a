/*
 * Reads a Microsip connection's settings from the local-machine registry and turns them, with a
 * typed login, into Firebird connection parameters. ReadMicrosipConnection comes first. Its result
 * feeds UsersDatabaseParams and CompanyDatabaseParams, which share ParamsFor and differ only in
 * the file name and, for companies, the character set.
 */
#include "configurator/connection/microsip_connection.h"

#include "common/database_name.h"
#include "platform/firebird/ascii_case.h"

namespace tarv::connection {
namespace {

constexpr auto kMachine = registry::RootKey::kLocalMachine;
constexpr std::string_view kMicrosipRole = "USUARIO_MICROSIP";

fb::ConnectionParams ParamsFor(const MicrosipConnection& connection, std::string_view file,
                               const Credentials& login) {
  fb::ConnectionParams params;
  // data_folder is joined to the file with no separator added: folder "D:\Datos\" and company
  // "ACME" give "D:\Datos\ACME.fdb". remote and server then decide how DatabaseName frames that
  // path.
  params.database = DatabaseName(connection.remote, connection.server,
                                 connection.data_folder + std::string(file));
  params.user = login.user;
  params.password = login.password;
  // The role goes only with non-SYSDBA logins, in whatever letter case SYSDBA was typed.
  if (!IsSysdba(login.user)) params.role = kMicrosipRole;
  params.providers = ProvidersFor(connection.remote);
  return params;
}

}  // namespace

std::string ConnectionKey(std::string_view name) {
  return std::string(kConnectionListKey) + "\\" + std::string(name);
}

std::vector<std::string> ConnectionNames(const registry::Registry& registry) {
  // A failed listing falls back to an empty list, so callers see a missing key the same as no
  // connections.
  return registry.SubkeyNames(kMachine, kConnectionListKey).value_or({});
}

bool IsSysdba(std::string_view user) { return fb::AsciiUpper(user) == "SYSDBA"; }

Result<MicrosipConnection> ReadMicrosipConnection(const registry::Registry& registry,
                                                  std::string_view name) {
  const std::string key = ConnectionKey(name);
  // Turns one value of the connection's key into text, passing any registry failure on unchanged.
  const auto text = [&](std::string_view value) -> Result<std::string> {
    const Result<registry::RegistryData> data = registry.GetRegistryData(kMachine, key, value);
    if (!data.ok()) return data.status();
    return data->ToText();
  };
  MicrosipConnection connection;
  const Result<std::string> access = text("Tipo de Acceso");
  if (!access.ok()) return access.status();
  // Only the exact text "0" marks a remote connection. Any other value is local and leaves server
  // empty, so "Nombre del servidor" may be absent for local connections without failing the read.
  connection.remote = *access == "0";
  if (connection.remote) {
    const Result<std::string> server = text("Nombre del servidor");
    if (!server.ok()) return server.status();
    connection.server = *server;
  }
  const Result<std::string> folder = text("Directorio de Datos");
  if (!folder.ok()) return folder.status();
  connection.data_folder = *folder;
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
