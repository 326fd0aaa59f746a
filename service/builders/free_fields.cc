/*
 * Reads user-defined fields. ReadKind loads a kind's definitions from ATRIBUTOS, checks their
 * value columns against the table's catalogue, builds the one-element and range SELECTs and loads
 * the list entries; KindOf keeps the result per CLAVE_OBJETO until Forget. Read and ReadBlock run
 * the kept statements, and FieldsOf maps each row's V0, V1… aliases back to the definitions by
 * position. ChosenEntry turns a list field's stored id into its displayed text.
 */
#include "service/builders/free_fields.h"

#include <algorithm>
#include <set>

#include "platform/firebird/ascii_case.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "service/builders/lookup.h"
#include "service/platform/platform_envelope.h"

namespace tarv::service::builders {

namespace {

// Definitions come in the order the database returns them, and that order fixes each field's alias
// index.
constexpr std::string_view kAttributesSql =
    "SELECT A.ATRIBUTO_ID, A.NOMBRE, A.NOMBRE_COLUMNA, A.TIPO, A.VALOR_DEFAULT_NUMERICO, A.VALOR_DEFAULT_CARACTER\n"
    "FROM ATRIBUTOS A WHERE A.CLAVE_OBJETO=:CLAVE_OBJETO  ";
constexpr std::string_view kListEntriesSql =
    "SELECT LISTA_ATRIB_ID, VALOR_DESPLEGADO FROM LISTAS_ATRIBUTOS WHERE ATRIBUTO_ID = :ATRIBUTO_ID ";
constexpr std::string_view kChosenEntrySql =
    "SELECT VALOR_DESPLEGADO FROM LISTAS_ATRIBUTOS WHERE LISTA_ATRIB_ID = :LISTA_ATRIB_ID ";
// The table name is passed as a parameter; the column names this returns are what later allow
// names to be written into SQL text.
constexpr std::string_view kTableColumnsSql =
    "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABLA";

// Letters, digits, "_" and "$", starting with a letter: a name that Firebird
// reads as one unquoted identifier.
bool IsPlainIdentifier(std::string_view name) {
  // Empty names and names longer than 63 characters are refused before any character is looked at.
  if (name.empty() || name.size() > 63) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name.front())) return false;
  for (const char c : name) {
    // For example, "COLOR_1" passes, while "1COLOR" and "NOTAS VENTA" fail.
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
  }
  return true;
}

// The names of the columns of `table`, as the catalogue stores them.
std::set<std::string> ColumnsOf(fb::Transaction& read, std::string_view table) {
  std::set<std::string> columns;
  fb::Statement query(read, kTableColumnsSql);
  query.SetText("TABLA", table);
  query.Open();
  while (query.Fetch()) columns.insert(query.GetText("RDB$FIELD_NAME"));
  return columns;
}

// The name under which the values query gives the value of field `index`.
std::string ValueAlias(std::size_t index) { return "V" + std::to_string(index); }

}  // namespace

std::string TipoCampo(std::string_view tipo_letter) {
  // The letter is trimmed first, so a padded letter such as "F " still gives "Fecha".
  const std::string_view letter = TrimControlAndBlank(tipo_letter);
  if (letter == "F") return "Fecha";
  if (letter == "C") return "Texto";
  if (letter == "N") return "Numerico";
  if (letter == "S") return "Logico";
  if (letter == "L") return "Lista";
  return "";
}

namespace {

// "<column 0> AS V0, <column 1> AS V1 ...", every column checked as FreeFieldValuesSql says.
std::string CheckedValueColumns(fb::Transaction& read, const FreeFieldOwner& owner,
                                const std::vector<std::string>& columns) {
  // The catalogue is read once per call and shared by every column of the kind.
  const std::set<std::string> known = ColumnsOf(read, owner.values_table);
  std::string selected;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string_view name = TrimControlAndBlank(columns[i]);
    // Column names go into the statement text, not into parameters. So each must be a plain
    // identifier that, upper-cased as unquoted names are stored, the catalogue lists. The first
    // name that fails stops the whole build.
    if (!IsPlainIdentifier(name) || !known.contains(fb::AsciiUpper(name))) {
      throw Failure(Status::Failed("La columna del campo libre no existe en " +
                                   std::string(owner.values_table) + ": " + columns[i]));
    }
    if (i > 0) selected += ", ";
    // The alias is the position, so columns {"COLOR", "TALLA"} become "COLOR AS V0, TALLA AS V1",
    // and FieldsOf reads field i as Vi.
    selected += std::string(name) + " AS " + ValueAlias(i);
  }
  return selected;
}

// The alias of the element's id in the values query of a range of elements.
constexpr std::string_view kRangeKey = "ELEMENTO";

// The values query of one element, selecting `selected`.
std::string ElementValuesSql(const FreeFieldOwner& owner, const std::string& selected) {
  const std::string key(owner.key_column);
  // The parameter is named after the key column, which is why Read binds owner.key_column.
  return "SELECT " + selected + " FROM " + std::string(owner.values_table) + " WHERE " + key +
         " = :" + key + " ";
}

// The values query of the elements from :PRIMERO to :ULTIMO, selecting their id and `selected`.
std::string RangeValuesSql(const FreeFieldOwner& owner, const std::string& selected) {
  const std::string key(owner.key_column);
  // The id is selected as ELEMENTO so that ReadBlock can tell which element each row belongs to.
  return "SELECT " + key + " AS " + std::string(kRangeKey) + ", " + selected + " FROM " +
         std::string(owner.values_table) + " WHERE " + key + " BETWEEN :PRIMERO AND :ULTIMO";
}

}  // namespace

std::string FreeFieldValuesSql(fb::Transaction& read, const FreeFieldOwner& owner,
                               const std::vector<std::string>& columns) {
  return ElementValuesSql(owner, CheckedValueColumns(read, owner, columns));
}

FreeFieldReader::FreeFieldReader(fb::Transaction& read, CatalogueTexts& entries_by_id)
    : read_(read), entries_by_id_(entries_by_id) {}

std::vector<FreeField> FreeFieldReader::Read(const FreeFieldOwner& owner, int element_id) {
  // This loads and caches the kind on its first use in a cycle, and it can throw before any
  // element value is read.
  const Kind& kind = KindOf(owner);
  if (kind.definitions.empty()) return {};
  fb::Statement values(read_, kind.values_sql);
  values.SetInt(owner.key_column, element_id);
  std::vector<FreeField> fields;
  const bool found =
      fb::ReadFirstRow(values, [&](const fb::Statement& row) { fields = FieldsOf(kind, &row); });
  // An element without a values row still gets every defined field, with no values filled in.
  return found ? fields : FieldsOf(kind, nullptr);
}

std::map<int, std::vector<FreeField>> FreeFieldReader::ReadBlock(
    const FreeFieldOwner& owner, const std::vector<int>& element_ids) {
  std::map<int, std::vector<FreeField>> fields;
  // This returns before KindOf, so an empty block reads nothing, not even the definitions.
  if (element_ids.empty()) return fields;
  const Kind& kind = KindOf(owner);
  if (!kind.definitions.empty()) {
    fb::Statement values(read_, kind.range_sql);
    // The bounds come from the ends of the vector, which is why element_ids must be ascending: for
    // {3, 7, 9} the query spans 3 to 9.
    values.SetInt("PRIMERO", element_ids.front());
    values.SetInt("ULTIMO", element_ids.back());
    values.Open();
    while (values.Fetch()) {
      const int id = static_cast<int>(values.GetInt(kRangeKey));
      // Rows inside the span that were not asked for, such as 5 in that example, are skipped.
      if (std::binary_search(element_ids.begin(), element_ids.end(), id))
        fields[id] = FieldsOf(kind, &values);
    }
  }
  // Ids without a row get fields without values, and so does every id when the kind has no
  // definitions, so the map holds one entry per requested id.
  for (const int id : element_ids) {
    if (!fields.contains(id)) fields[id] = FieldsOf(kind, nullptr);
  }
  return fields;
}

const FreeFieldReader::Kind& FreeFieldReader::KindOf(const FreeFieldOwner& owner) {
  // The key is CLAVE_OBJETO alone, so the statements built from the first owner seen under a key
  // are the ones used for that key.
  return kinds_.Get(std::string(owner.clave_objeto), [&] { return ReadKind(owner); });
}

std::vector<FreeField> FreeFieldReader::FieldsOf(const Kind& kind, const fb::Statement* values) {
  std::vector<FreeField> fields;
  for (std::size_t i = 0; i < kind.definitions.size(); ++i) {
    const Definition& definition = kind.definitions[i];
    FreeField& field = fields.emplace_back();
    field.tipo = definition.tipo;
    field.nombre = definition.nombre;
    field.is_list = definition.is_list;
    if (!field.is_list) {
      // Without a values row, valor stays "".
      if (values != nullptr) field.valor = values->GetText(ValueAlias(i));
      continue;
    }
    // A list column holds the chosen entry's LISTA_ATRIB_ID; none counts as 0,
    // and so does an element without a row of values.
    const std::int64_t chosen = values != nullptr ? values->GetInt(ValueAlias(i)) : 0;
    // Every entry is listed whatever is chosen, so the field carries the full list and the choice
    // separately.
    for (const ListEntry& entry : definition.entries)
      field.entries.push_back(entry.valor_desplegado);
    field.seleccionado = ChosenEntry(definition, chosen);
  }
  return fields;
}

// Only the definitions are cleared here; the list-entry texts live in the CatalogueTexts, which is
// forgotten on its own.
void FreeFieldReader::Forget() { kinds_.Clear(); }

FreeFieldReader::Kind FreeFieldReader::ReadKind(const FreeFieldOwner& owner) {
  Kind kind;
  std::vector<std::string> columns;
  std::vector<std::int64_t> atributo_ids;
  fb::Statement attributes(read_, kAttributesSql);
  attributes.SetText("CLAVE_OBJETO", owner.clave_objeto);
  attributes.Open();
  // columns and atributo_ids grow alongside definitions, so index i names the same attribute in
  // all three.
  while (attributes.Fetch()) {
    Definition& definition = kind.definitions.emplace_back();
    definition.tipo = TipoCampo(attributes.GetText("TIPO"));
    definition.nombre = attributes.GetText("NOMBRE");
    definition.is_list = definition.tipo == "Lista";
    columns.push_back(attributes.GetText("NOMBRE_COLUMNA"));
    atributo_ids.push_back(attributes.GetInt("ATRIBUTO_ID"));
  }
  // A kind without definitions is cached with empty statements, and Read and ReadBlock check
  // definitions before using them.
  if (kind.definitions.empty()) return kind;

  // The columns are checked before any statement is built. A refused column throws, so nothing is
  // cached for the kind and the next call tries again.
  const std::string selected = CheckedValueColumns(read_, owner, columns);
  kind.values_sql = ElementValuesSql(owner, selected);
  kind.range_sql = RangeValuesSql(owner, selected);
  // One statement is reopened for each list field, with a new ATRIBUTO_ID each time.
  fb::Statement entries(read_, kListEntriesSql);
  for (std::size_t i = 0; i < kind.definitions.size(); ++i) {
    if (!kind.definitions[i].is_list) continue;
    entries.SetInt("ATRIBUTO_ID", atributo_ids[i]);
    entries.Open();
    while (entries.Fetch()) {
      kind.definitions[i].entries.push_back(
          {entries.GetInt("LISTA_ATRIB_ID"), entries.GetText("VALOR_DESPLEGADO")});
    }
  }
  return kind;
}

// The field's own entries are searched first, which needs no query.
std::string FreeFieldReader::ChosenEntry(const Definition& definition, std::int64_t chosen) const {
  for (const ListEntry& entry : definition.entries) {
    if (entry.lista_atrib_id == chosen) return entry.valor_desplegado;
  }
  // Nothing limits the stored id to the field's own list.
  return entries_by_id_.Text(kChosenEntrySql, "LISTA_ATRIB_ID", chosen);
}

}  // namespace tarv::service::builders
