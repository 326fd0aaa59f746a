/*
 * Writes an object's free fields, one column per attribute, into its values table. EnsureRow
 * inserts the object's key row when it is missing. Write then resolves each field's attribute by
 * name, checks the column the attribute names against the database's own list of columns, converts
 * the value by kind and updates that column. Column names are written into statement text, so
 * CheckedColumn must pass each one before UpdateColumn builds a statement.
 */
#include "restserver/writers/free_fields.h"

#include <cstddef>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "restserver/call/text_rules.h"
#include "restserver/writers/value_formats.h"

namespace tarv::rest {

namespace {

// The characters of ATRIBUTOS.NOMBRE and LISTAS_ATRIBUTOS.VALOR_DESPLEGADO.
constexpr std::size_t kAttributeNameLimit = 50;
constexpr std::size_t kListValueLimit = 100;

// Letters, digits, "_" and "$", starting with a letter: a name that needs no
// quoting and cannot carry anything but itself into a statement.
bool IsPlainIdentifier(std::string_view name) {
  // A name longer than 63 characters is refused outright.
  if (name.empty() || name.size() > 63) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool other = (c >= '0' && c <= '9') || c == '_' || c == '$';
    // The first character must be a letter; later ones may also be digits, "_" or "$". Example:
    // "CAMPO_1" passes and "1CAMPO" fails.
    if (!letter && (i == 0 || !other)) return false;
  }
  return true;
}

// Changes only ASCII letters, so "campo_1" becomes "CAMPO_1" and other bytes are kept as they are.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The value a field of kind `tipo` stores; throws when it does not convert.
SqlValue StoredValue(const FreeField& field) {
  // Kinds are compared exactly, so "fecha" in lower case is stored as NULL.
  if (field.tipo == "Fecha") {
    const auto value = ParseDateTime(field.valor);
    if (!value) throw Failure(Status::Refused(NotADateTimeMessage(field.valor)));
    return *value;
  }
  if (field.tipo == "Numerico") {
    const auto value = ParseDecimal(field.valor);
    if (!value) throw Failure(Status::Refused(NotANumberMessage(field.valor)));
    return *value;
  }
  if (field.tipo == "Logico" || field.tipo == "Texto") return field.valor;
  return nullptr;
}

}  // namespace

FreeFieldWriter::FreeFieldWriter(fb::Transaction& transaction, const FreeFieldTable& table)
    : transaction_(transaction), table_(table) {}

void FreeFieldWriter::EnsureRow(int object_id) const {
  const std::string key(table_.key_column);
  const std::string table(table_.values_table);
  try {
    // A key of 0 reads as "no row", so an object id of 0 always takes the insert branch.
    const std::int64_t found = FirstInt(
        transaction_, "SELECT " + key + " FROM " + table + " WHERE " + key + " = :" + key + " ",
        {{key, std::int64_t{object_id}}}, key);
    if (found == 0) {
      ExecuteSql(transaction_, "INSERT INTO " + table + " (" + key + ") VALUES (:" + key + ") ",
                 {{key, std::int64_t{object_id}}});
    }
  } catch (const fb::Error& e) {
    // Only database errors are rewrapped here, with the table's failure prefix in front.
    throw Failure(e.status().WithPrefix(table_.failure_prefix));
  }
}

void FreeFieldWriter::Write(int object_id, const std::vector<FreeField>& fields) const {
  for (const FreeField& field : fields) WriteOne(object_id, field);
}

void FreeFieldWriter::WriteOne(int object_id, const FreeField& field) const {
  // A name longer than the catalogue's column names no attribute.
  if (CharacterCount(field.nombre) > kAttributeNameLimit) return;
  // The object key from the FreeFieldTable is written into the text, while the attribute name is
  // bound.
  fb::Statement attribute(
      transaction_,
      "SELECT A.ATRIBUTO_ID, A.NOMBRE, A.NOMBRE_COLUMNA, A.TIPO, A.VALOR_DEFAULT_NUMERICO, "
      "A.VALOR_DEFAULT_CARACTER \nFROM ATRIBUTOS A \nWHERE A.CLAVE_OBJETO = '" +
          std::string(table_.object_key) + "' \nAND UPPER(A.NOMBRE) = UPPER(:NOMBRE) ");
  Bind(attribute, {{"NOMBRE", field.nombre}});
  attribute.Open();
  if (!attribute.Fetch()) return;  // an attribute the ERP does not know: nothing to write
  const std::int64_t attribute_id = attribute.GetInt("ATRIBUTO_ID");
  // Trimmed before use; an empty name is handled below for the kinds other than "Lista".
  const std::string column_name = TrimValue(attribute.GetText("NOMBRE_COLUMNA"));
  attribute.Close();

  if (field.tipo == "Lista") {
    // A display text longer than the column cannot match, so nothing is written.
    if (attribute_id <= 0 || CharacterCount(field.seleccionado) > kListValueLimit) return;
    const std::int64_t entry = FirstInt(
        transaction_,
        "SELECT LISTA_ATRIB_ID FROM LISTAS_ATRIBUTOS WHERE ATRIBUTO_ID = :ATRIBUTO_ID AND VALOR_DESPLEGADO = "
        ":VALOR_DESPLEGADO ",
        {{"ATRIBUTO_ID", attribute_id}, {"VALOR_DESPLEGADO", field.seleccionado}},
        "LISTA_ATRIB_ID");
    // A list entry without a match writes nothing, and no column check is made for it.
    if (entry > 0) UpdateColumn(object_id, CheckedColumn(column_name), entry, true);
    return;
  }
  if (column_name.empty()) return;
  const std::string column = CheckedColumn(column_name);
  UpdateColumn(object_id, column, StoredValue(field), false);
}

std::string FreeFieldWriter::CheckedColumn(std::string_view name) const {
  const std::string column = UpperAscii(name);
  // The identifier test runs first, and && skips the query when it fails. The catalogue is
  // searched with the upper-case name, as the database stores unquoted identifiers in upper case.
  const bool known =
      IsPlainIdentifier(name) &&
      FirstInt(
          transaction_,
          "SELECT COUNT(*) AS FOUND FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABLE_NAME AND "
          "RDB$FIELD_NAME = :COLUMN_NAME",
          {{"TABLE_NAME", std::string(table_.values_table)}, {"COLUMN_NAME", column}}, "FOUND") > 0;
  if (!known) {
    throw Failure(Status::Refused(std::string(table_.failure_prefix) + "la columna \"" +
                                  std::string(name) + "\" no existe en " +
                                  std::string(table_.values_table) + "."));
  }
  return column;
}

void FreeFieldWriter::UpdateColumn(int object_id, const std::string& column, SqlValue value,
                                   bool list) const {
  const std::string table(table_.values_table);
  const std::string key(table_.key_column);
  // The two statements differ only in their whitespace.
  const std::string sql = list ? "UPDATE " + table + " SET " + column + " = :VALOR  WHERE (" + key +
                                     " = :" + key + "); "
                               : "UPDATE " + table + " \nSET " + column + " = :VALOR \nWHERE (" +
                                     key + " = :" + key + "); ";
  ExecuteSql(transaction_, sql, {{"VALOR", std::move(value)}, {key, std::int64_t{object_id}}});
}

}  // namespace tarv::rest
