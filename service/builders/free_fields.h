#ifndef TARV_SERVICE_BUILDERS_FREE_FIELDS_H_
#define TARV_SERVICE_BUILDERS_FREE_FIELDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/transaction.h"

// The ERP's free (user-defined) fields of one element: the definitions in
// ATRIBUTOS, the values in a table of the element's kind with one column per
// field, and the entries of list fields in LISTAS_ATRIBUTOS.
namespace tarv::service::builders {

// A kind of element that has free fields.
struct FreeFieldOwner {
  std::string_view clave_objeto;  // ATRIBUTOS.CLAVE_OBJETO
  std::string_view values_table;  // the table holding one column per field
  std::string_view key_column;    // the element's id column in that table
};

inline constexpr FreeFieldOwner kArticleFields{"ARTICULOS", "LIBRES_ARTICULOS", "ARTICULO_ID"};
inline constexpr FreeFieldOwner kCustomerFields{"CLIENTES", "LIBRES_CLIENTES", "CLIENTE_ID"};
inline constexpr FreeFieldOwner kQuoteFields{"COT_VE", "LIBRES_COT_VE", "DOCTO_VE_ID"};

// One free field of one element, with the texts as stored.
struct FreeField {
  std::string tipo;                  // "Fecha", "Texto", "Numerico", "Logico", "Lista" or ""
  std::string nombre;                // the field's name
  bool is_list = false;
  std::string valor;                 // not a list: the element's value ("" when none)
  std::vector<std::string> entries;  // a list: every entry, in the order the database gives
  std::string seleccionado;          // a list: the chosen entry ("" when none)
};

// The type word of an ATRIBUTOS.TIPO letter; "" for an unknown letter.
std::string TipoCampo(std::string_view tipo_letter);

// The statement that reads the value of the field held in `column` for one
// element: "SELECT <column> AS VALOR FROM <table> WHERE <key> = :<key> ".
// `column` must be a plain identifier naming a column of the owner's values
// table (checked in the catalogue within `read`); anything else throws
// std::runtime_error, and no statement holding it is ever built.
std::string FreeFieldValueSql(fb::Transaction& read, const FreeFieldOwner& owner, std::string_view column);

// Every free field of `owner`'s kind for the element `element_id`, in the
// order the definitions come. Throws on a database failure and on a column
// name refused by FreeFieldValueSql.
std::vector<FreeField> ReadFreeFields(fb::Transaction& read, const FreeFieldOwner& owner, int element_id);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_FREE_FIELDS_H_
