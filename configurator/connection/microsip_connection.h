#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/connection_params.h"
#include "platform/registry/registry.h"
#include "platform/status/result.h"

namespace tarv::connection {

// The key that holds the Microsip connection list: one subkey per connection, named as the user
// sees it. Never written or deleted itself.
inline constexpr std::string_view kConnectionListKey = "\\SOFTWARE\\Microsip\\Conexiones";

// The registry key of the connection `name`.
std::string ConnectionKey(std::string_view name);

// The names of the Microsip connections, as the registry lists them; empty when the list cannot be
// opened (missing, or the registry file cannot be read).
std::vector<std::string> ConnectionNames(const registry::Registry& registry);

// A Microsip user's login as typed in the login window.
struct Credentials {
  std::string user;  // as typed: it goes to the server unchanged
  std::string password;
};

// True when `user` is SYSDBA in any letter case: such a login takes no role and sees every company.
bool IsSysdba(std::string_view user);

// Where a connection's databases lie.
struct MicrosipConnection {
  bool remote = false;      // "Tipo de Acceso" reads "0"
  std::string server;       // "Nombre del servidor"; read for remote connections only
  std::string data_folder;  // "Directorio de Datos", joined to file names as it is
};

// Reads the connection `name` from the registry. Fails, with the registry's failure, when its key
// or a value it needs is missing.
Result<MicrosipConnection> ReadMicrosipConnection(const registry::Registry& registry,
                                                  std::string_view name);

// The users database "System/Config.fdb" of the connection's data folder: the user name and
// password, and the role USUARIO_MICROSIP for users other than SYSDBA.
fb::ConnectionParams UsersDatabaseParams(const MicrosipConnection& connection,
                                         const Credentials& login);

// The company database `company` + ".fdb" of the data folder: as the users database, in the
// character set ISO8859_1.
fb::ConnectionParams CompanyDatabaseParams(const MicrosipConnection& connection,
                                           std::string_view company, const Credentials& login);

}  // namespace tarv::connection
