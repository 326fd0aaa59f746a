#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarv::fb {
class Transaction;
}

namespace tarv::connection {

// What Microsip's users database (System/Config.fdb) tells about a user. `user` is the name as
// typed; it is upper-cased (ASCII letters) as the ERP stores names, and goes into the SQL only as
// the parameter NOM. Every function throws fb::Error when a query fails.

// The short names (EMPRESAS.NOMBRE_CORTO) of the companies the user may open, sorted: every company
// for SYSDBA and for users whose ACCESO_EMPRESAS is "T", else those listed for the user in
// EMPRESAS_USUARIOS.
std::vector<std::string> CompaniesOf(fb::Transaction& transaction, std::string_view user);

// Whether the user's ACCESO_EMPRESAS is "T", read again once the company list came out empty
// (SYSDBA is looked up like anyone else).
bool MayOpenEveryCompanyOnRecheck(fb::Transaction& transaction, std::string_view user);

// A row of USUARIOS.
struct MicrosipUser {
  std::int64_t id = 0;  // USUARIO_ID
  std::string name;     // NOMBRE
};

// The user's row, or nullopt when there is none or its USUARIO_ID is 0.
std::optional<MicrosipUser> FindMicrosipUser(fb::Transaction& transaction, std::string_view user);

}  // namespace tarv::connection
