#include "service/builders/free_fields.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/firebird/statement.h"
#include "service/platform_envelope.h"

namespace tarv::service::builders {

namespace {

constexpr std::string_view kAttributesSql =
    "SELECT A.ATRIBUTO_ID, A.NOMBRE, A.NOMBRE_COLUMNA, A.TIPO, A.VALOR_DEFAULT_NUMERICO, A.VALOR_DEFAULT_CARACTER\n"
    "FROM ATRIBUTOS A WHERE A.CLAVE_OBJETO=:CLAVE_OBJETO  ";
constexpr std::string_view kListEntriesSql =
    "SELECT VALOR_DESPLEGADO FROM LISTAS_ATRIBUTOS WHERE ATRIBUTO_ID = :ATRIBUTO_ID ";
constexpr std::string_view kChosenEntrySql =
    "SELECT VALOR_DESPLEGADO FROM LISTAS_ATRIBUTOS WHERE LISTA_ATRIB_ID = :LISTA_ATRIB_ID ";
constexpr std::string_view kColumnExistsSql =
    "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABLA AND RDB$FIELD_NAME = :COLUMNA";

// Letters, digits, "_" and "$", starting with a letter: a name that Firebird
// reads as one unquoted identifier.
bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 63) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name.front())) return false;
  for (const char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
  }
  return true;
}

std::string UpperAscii(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string TipoCampo(std::string_view tipo_letter) {
  const std::string_view letter = TrimControlAndBlank(tipo_letter);
  if (letter == "F") return "Fecha";
  if (letter == "C") return "Texto";
  if (letter == "N") return "Numerico";
  if (letter == "S") return "Logico";
  if (letter == "L") return "Lista";
  return "";
}

std::string FreeFieldValueSql(fb::Transaction& read, const FreeFieldOwner& owner, std::string_view column) {
  const std::string_view name = TrimControlAndBlank(column);
  bool known = false;
  if (IsPlainIdentifier(name)) {
    fb::Statement exists(read, kColumnExistsSql);
    exists.SetText("TABLA", owner.values_table);
    exists.SetText("COLUMNA", UpperAscii(name));
    exists.Open();
    known = exists.Fetch();
  }
  if (!known) {
    throw std::runtime_error("La columna del campo libre no existe en " + std::string(owner.values_table) + ": " +
                             std::string(column));
  }
  return "SELECT " + std::string(name) + " AS VALOR FROM " + std::string(owner.values_table) + " WHERE " +
         std::string(owner.key_column) + " = :" + std::string(owner.key_column) + " ";
}

std::vector<FreeField> ReadFreeFields(fb::Transaction& read, const FreeFieldOwner& owner, int element_id) {
  struct Definition {
    std::int64_t atributo_id;
    std::string nombre;
    std::string columna;
    std::string tipo;
  };
  std::vector<Definition> definitions;
  fb::Statement attributes(read, kAttributesSql);
  attributes.SetText("CLAVE_OBJETO", owner.clave_objeto);
  attributes.Open();
  while (attributes.Fetch()) {
    definitions.push_back({attributes.GetInt("ATRIBUTO_ID"), attributes.GetText("NOMBRE"),
                           attributes.GetText("NOMBRE_COLUMNA"), TipoCampo(attributes.GetText("TIPO"))});
  }

  std::vector<FreeField> fields;
  for (const Definition& definition : definitions) {
    FreeField field;
    field.tipo = definition.tipo;
    field.nombre = definition.nombre;
    field.is_list = definition.tipo == "Lista";
    fb::Statement value(read, FreeFieldValueSql(read, owner, definition.columna));
    value.SetInt(owner.key_column, element_id);
    value.Open();
    const bool has_value = value.Fetch();
    if (!field.is_list) {
      if (has_value) field.valor = value.GetText("VALOR");
    } else {
      fb::Statement entries(read, kListEntriesSql);
      entries.SetInt("ATRIBUTO_ID", definition.atributo_id);
      entries.Open();
      while (entries.Fetch()) field.entries.push_back(entries.GetText("VALOR_DESPLEGADO"));
      // The list column holds the chosen entry's LISTA_ATRIB_ID; none counts as 0.
      const std::int64_t chosen = has_value ? value.GetInt("VALOR") : 0;
      fb::Statement entry(read, kChosenEntrySql);
      entry.SetInt("LISTA_ATRIB_ID", chosen);
      entry.Open();
      if (entry.Fetch()) field.seleccionado = entry.GetText("VALOR_DESPLEGADO");
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace tarv::service::builders
