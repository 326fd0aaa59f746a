#ifndef TARV_SERVICE_BUILDERS_FREE_FIELDS_H_
#define TARV_SERVICE_BUILDERS_FREE_FIELDS_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/transaction.h"
#include "service/builders/catalogue_texts.h"
#include "service/builders/cycle_cache.h"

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
  std::string tipo;    // "Fecha", "Texto", "Numerico", "Logico", "Lista" or ""
  std::string nombre;  // the field's name
  bool is_list = false;
  std::string valor;                 // not a list: the element's value ("" when none)
  std::vector<std::string> entries;  // a list: every entry, in the order the database gives
  std::string seleccionado;          // a list: the chosen entry ("" when none)
};

// The type word of an ATRIBUTOS.TIPO letter; "" for an unknown letter.
std::string TipoCampo(std::string_view tipo_letter);

// The statement that reads the values of the fields held in `columns` (at
// least one) for one element:
// "SELECT <column 0> AS V0, <column 1> AS V1 ... FROM <table> WHERE <key> = :<key> ".
// Each column must be a plain identifier naming a column of the owner's
// values table (checked in the catalogue within `read`); else it throws a
// Failure naming the first column refused, and no statement holding any of
// them is ever built.
std::string FreeFieldValuesSql(fb::Transaction& read, const FreeFieldOwner& owner,
                               const std::vector<std::string>& columns);

// Reads the free fields of elements. The definitions of each kind, with the
// entries of its list fields, are read once per send cycle; each element's
// values then take one query.
class FreeFieldReader {
 public:
  // `entries_by_id` gives a chosen list entry that is not among its own
  // field's entries.
  FreeFieldReader(fb::Transaction& read, CatalogueTexts& entries_by_id);

  // Every free field of `owner`'s kind for the element `element_id`, in the
  // order the definitions come; none (and nothing read for the element) when
  // the kind has no definitions. Throws on a database failure and on a
  // column name refused by FreeFieldValuesSql.
  std::vector<FreeField> Read(const FreeFieldOwner& owner, int element_id);

  // The free fields of every element of `element_ids` (ascending, of `owner`'s
  // kind), read with one query for the range they span. Throws as Read does.
  std::map<int, std::vector<FreeField>> ReadBlock(const FreeFieldOwner& owner,
                                                  const std::vector<int>& element_ids);

  // Forgets the definitions read.
  void Forget();

 private:
  struct ListEntry {
    std::int64_t lista_atrib_id;
    std::string valor_desplegado;
  };
  struct Definition {
    std::string tipo;
    std::string nombre;
    bool is_list = false;
    std::vector<ListEntry> entries;  // a list: every entry, in the order the database gives
  };
  // A kind's definitions and the statements that read all their values, of
  // one element and of a range of elements.
  struct Kind {
    std::vector<Definition> definitions;
    std::string values_sql;  // "" when there are no definitions
    std::string range_sql;   // "" when there are no definitions
  };

  // The definitions of `owner`'s kind, read once until Forget().
  const Kind& KindOf(const FreeFieldOwner& owner);
  Kind ReadKind(const FreeFieldOwner& owner);
  // The fields of `kind` with the values of `values` (its current row), or
  // without values when it is null.
  std::vector<FreeField> FieldsOf(const Kind& kind, const fb::Statement* values);
  // The displayed text of the list entry `chosen` of `definition`.
  std::string ChosenEntry(const Definition& definition, std::int64_t chosen) const;

  fb::Transaction& read_;
  CatalogueTexts& entries_by_id_;
  CycleCache<std::string, Kind> kinds_;  // by CLAVE_OBJETO
};

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_FREE_FIELDS_H_
