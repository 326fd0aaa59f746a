/*
 * Answers the login's questions about a Microsip user from the users database: which companies
 * they may open, whether ACCESO_EMPRESAS grants every company, and their USUARIOS row. Each
 * function runs its SELECT in the caller's transaction, with the typed name upper-cased into :NOM.
 * HasAccessToAll and CompanyNames are the shared steps. A missing row reads as no access or no
 * user rather than as a failure.
 */
#include "configurator/connection/microsip_users.h"

#include "configurator/connection/microsip_connection.h"
#include "platform/firebird/ascii_case.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"

namespace tarv::connection {
namespace {

constexpr std::string_view kAllCompaniesSql =
    "SELECT NOMBRE_CORTO FROM EMPRESAS ORDER BY NOMBRE_CORTO";
constexpr std::string_view kAccessSql = "SELECT ACCESO_EMPRESAS FROM USUARIOS WHERE NOMBRE = :NOM";
constexpr std::string_view kAccessRecheckSql =
    "SELECT ACCESO_EMPRESAS FROM USUARIOS\n"
    "WHERE NOMBRE =:NOM";
constexpr std::string_view kCompaniesOfUserSql =
    "SELECT C.NOMBRE_CORTO FROM USUARIOS A INNER JOIN EMPRESAS_USUARIOS B ON (A.USUARIO_ID = B.USUARIO_ID) "
    "INNER JOIN EMPRESAS C ON (B.EMPRESA_ID = C.EMPRESA_ID) WHERE A.NOMBRE = :NOM ORDER BY NOMBRE_CORTO";
constexpr std::string_view kUserSql =
    "SELECT USUARIO_ID,NOMBRE FROM USUARIOS\n"
    "WHERE NOMBRE =:NOM";

// Whether ACCESO_EMPRESAS of the user, read with `sql`, is "T".
bool HasAccessToAll(fb::Transaction& transaction, std::string_view sql, std::string_view user) {
  // The statement lives only for this call; the value is copied out inside the row callback.
  fb::Statement query(transaction, sql);
  query.SetText("NOM", fb::AsciiUpper(user));
  std::string access;
  fb::ReadFirstRow(query,
                   [&](const fb::Statement& row) { access = row.GetText("ACCESO_EMPRESAS"); });
  // With no USUARIOS row the callback never runs and access stays empty, so an unknown user gets
  // false, as does any value other than exactly "T".
  return access == "T";
}

// The caller must have set any parameters before this opens the query; every fetched row is
// collected, in the query's ORDER BY order.
std::vector<std::string> CompanyNames(fb::Statement& query) {
  std::vector<std::string> names;
  query.Open();
  while (query.Fetch()) names.push_back(query.GetText("NOMBRE_CORTO"));
  return names;
}

}  // namespace

std::vector<std::string> CompaniesOf(fb::Transaction& transaction, std::string_view user) {
  // SYSDBA short-circuits before any query, so it gets every company even without a USUARIOS row.
  if (IsSysdba(user) || HasAccessToAll(transaction, kAccessSql, user)) {
    fb::Statement query(transaction, kAllCompaniesSql);
    return CompanyNames(query);
  }
  // A user without full access gets only companies linked through EMPRESAS_USUARIOS; none linked
  // gives an empty list.
  fb::Statement query(transaction, kCompaniesOfUserSql);
  query.SetText("NOM", fb::AsciiUpper(user));
  return CompanyNames(query);
}

bool MayOpenEveryCompanyOnRecheck(fb::Transaction& transaction, std::string_view user) {
  // Unlike CompaniesOf, this does not special-case SYSDBA: a SYSDBA login is false here unless its
  // own USUARIOS row says "T".
  return HasAccessToAll(transaction, kAccessRecheckSql, user);
}

std::optional<MicrosipUser> FindMicrosipUser(fb::Transaction& transaction, std::string_view user) {
  fb::Statement query(transaction, kUserSql);
  query.SetText("NOM", fb::AsciiUpper(user));
  MicrosipUser found;
  fb::ReadFirstRow(query, [&](const fb::Statement& row) {
    found.id = row.GetInt("USUARIO_ID");
    found.name = row.GetText("NOMBRE");
  });
  // id stays 0 both when no row came back and when the row's USUARIO_ID is 0, so both cases yield
  // nullopt.
  if (found.id == 0) return std::nullopt;
  return found;
}

}  // namespace tarv::connection
