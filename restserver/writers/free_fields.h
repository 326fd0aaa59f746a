#ifndef TARV_RESTSERVER_WRITERS_FREE_FIELDS_H_
#define TARV_RESTSERVER_WRITERS_FREE_FIELDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "restserver/writers/sql_values.h"

namespace tarv::rest {

// Where the free fields of one kind of ERP object live: the object key of its
// attributes in ATRIBUTOS, and the values table with its key column.
struct FreeFieldTable {
  std::string_view object_key;    // e.g. "CLIENTES"
  std::string_view values_table;  // e.g. "LIBRES_CLIENTES"
  std::string_view key_column;    // e.g. "CLIENTE_ID"
  // Before the message of the writer's own failures (the row and the column check); an order's
  // pass puts its own text before them instead.
  std::string_view failure_prefix;
};

inline constexpr FreeFieldTable kCustomerFreeFields{"CLIENTES", "LIBRES_CLIENTES", "CLIENTE_ID",
                                                    "Campos particulares: "};
inline constexpr FreeFieldTable kQuoteFreeFields{"COT_VE", "LIBRES_COT_VE", "DOCTO_VE_ID",
                                                 "Campos particulares: "};
inline constexpr FreeFieldTable kOrderFreeFields{"PED_VE", "LIBRES_PED_VE", "DOCTO_VE_ID", ""};

// One free field as the platform sends it (a Campo element), values trimmed.
struct FreeField {
  std::string tipo;          // "Lista", "Fecha", "Logico", "Texto", "Numerico"
  std::string nombre;        // the attribute's name
  std::string valor;         // the value, for every kind but "Lista"
  std::string seleccionado;  // the displayed value of the chosen list entry
};

// Writes free fields of one object into its values table, in the caller's
// transaction. Every failure throws a Failure with its kind (fb::Error for the
// database's): the caller decides what becomes of the object.
class FreeFieldWriter {
 public:
  FreeFieldWriter(fb::Transaction& transaction, const FreeFieldTable& table);

  // Inserts the object's row (its key alone) into the values table unless it
  // is there. Throws a Failure of the database error's kind with the table's
  // failure prefix + the database's message.
  void EnsureRow(int object_id) const;

  // Writes each field in order. The attribute is found by name (any letter case) among the table's
  // object key; an unknown one writes nothing. A "Lista" field stores the id of the list entry
  // whose displayed text equals `seleccionado` (nothing when there is none); "Fecha" a date and
  // time, "Numerico" a number, "Logico" and "Texto" the text; any other kind NULL. The column named
  // by the attribute must be a plain identifier and a column of the values table; otherwise
  // a Failure of kind kRefused (the table's failure prefix + the reason), and no statement is built
  // from it. A value that does not convert throws one with the conversion's message.
  void Write(int object_id, const std::vector<FreeField>& fields) const;

 private:
  void WriteOne(int object_id, const FreeField& field) const;
  // The column `name` as an identifier of the values table; throws when it is none.
  std::string CheckedColumn(std::string_view name) const;
  // Sets `column` of the object's row; a list field's statement is written on one line.
  void UpdateColumn(int object_id, const std::string& column, SqlValue value, bool list) const;

  fb::Transaction& transaction_;
  FreeFieldTable table_;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_FREE_FIELDS_H_
