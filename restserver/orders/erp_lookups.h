#ifndef TARV_RESTSERVER_ORDERS_ERP_LOOKUPS_H_
#define TARV_RESTSERVER_ORDERS_ERP_LOOKUPS_H_

#include <cstddef>
#include <string_view>

namespace tarv::fb {
class Transaction;
}

// The ERP lookups of the order and quote methods that find one id by a text.
namespace tarv::rest {

// A SELECT of one id by one text parameter, and how many characters the
// searched column holds.
struct IdLookup {
  std::string_view sql;
  std::string_view param;
  std::string_view id_column;
  std::size_t column_limit;
};

inline constexpr IdLookup kCustomerByKey{
    "SELECT CLIENTE_ID FROM CLAVES_CLIENTES WHERE CLAVE_CLIENTE = :CLAVE_CLIENTE ", "CLAVE_CLIENTE",
    "CLIENTE_ID", 20};
inline constexpr IdLookup kRouteByName{
    "SELECT VIA_EMBARQUE_ID FROM VIAS_EMBARQUE WHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "NOMBRE",
    "VIA_EMBARQUE_ID", 50};
inline constexpr IdLookup kCurrencyByName{
    "SELECT MONEDA_ID FROM MONEDAS WHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "NOMBRE", "MONEDA_ID",
    30};
inline constexpr IdLookup kWarehouseByName{
    "SELECT ALMACEN_ID FROM ALMACENES WHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "NOMBRE",
    "ALMACEN_ID", 50};

// The characters a sales document's folio holds (DOCTOS_VE.FOLIO) and an
// article's name (ARTICULOS.NOMBRE).
inline constexpr std::size_t kFolioLimit = 9;
inline constexpr std::size_t kArticleNameLimit = 200;

// True when `text` fits a column of `limit` characters. A longer text cannot
// be stored there, so a lookup by it finds nothing.
bool FitsColumn(std::string_view text, std::size_t limit);

// The id of the first row of `lookup` for `text`; 0 when there is none,
// without asking the database when `text` does not fit the column. Database
// errors throw fb::Error.
int LookUpId(fb::Transaction& transaction, const IdLookup& lookup, std::string_view text);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_ERP_LOOKUPS_H_
