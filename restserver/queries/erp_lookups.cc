/*
 * Looks up ERP ids by exact article name or warehouse key for the query methods. Each public
 * function hands fixed SQL, a parameter name and a column to FirstId, which binds the text, opens
 * the statement and reads only the first row. No row gives 0, which callers treat as unknown.
 */
#include "restserver/queries/erp_lookups.h"

#include "platform/firebird/statement.h"

namespace tarv::rest::queries {
namespace {

// Column `column` of the first row of `sql` run with :NOMBRE or :CLAVE := `value`; 0 without a row.
std::int64_t FirstId(fb::Transaction& transaction, const char* sql, std::string_view parameter,
                     std::string_view value, std::string_view column) {
  fb::Statement ib_query(transaction, sql);
  ib_query.SetText(parameter, value);
  ib_query.Open();
  return ib_query.Fetch() ? ib_query.GetInt(column) : 0;
}

}  // namespace

std::int64_t ArticleIdByName(fb::Transaction& transaction, std::string_view name) {
  return FirstId(transaction, "SELECT A.ARTICULO_ID FROM ARTICULOS A WHERE A.NOMBRE = :NOMBRE ",
                 "NOMBRE", name, "ARTICULO_ID");
}

std::int64_t WarehouseIdByKey(fb::Transaction& transaction, std::string_view key) {
  // The NOMBRE_TABLA filter keeps keys of other catalogues, whose ELEM_ID may equal some warehouse
  // id, from answering.
  return FirstId(transaction,
                 "SELECT A.ELEM_ID FROM CLAVES_CAT_SEC A WHERE A.CLAVE = :CLAVE AND "
                 "A.NOMBRE_TABLA = 'ALMACENES' ",
                 "CLAVE", key, "ELEM_ID");
}

std::string UnknownArticleError(std::string_view name) {
  return "El artículo " + std::string(name) + " identificador " + "0" +
         " no está registrado en Microsip.";
}

}  // namespace tarv::rest::queries
