/*
 * Copies each column of a statement's current row into owned name and value pairs, with NULL kept
 * as no value, so the row stays readable after the statement moves on; lookups by name ignore
 * ASCII case.
 */
#include "service/builders/text_row.h"

#include <charconv>
#include <stdexcept>

#include "platform/firebird/ascii_case.h"
#include "platform/status/failure.h"

namespace tarv::service::builders {

TextRow TextRow::Of(const fb::Statement& query) {
  TextRow row;
  for (int i = 0; i < query.FieldCount(); ++i) {
    Column& column = row.columns_.emplace_back();
    column.name = query.FieldName(i);
    // A NULL column keeps an empty optional, which IsNull reports and Text turns into "" and Int
    // into 0.
    if (!query.IsNull(column.name)) column.value = query.GetText(column.name);
  }
  return row;
}

const TextRow::Column& TextRow::Find(std::string_view name) const {
  const std::string wanted = fb::AsciiUpper(name);
  for (const Column& column : columns_) {
    // Linear scan; with duplicate names the earlier column wins.
    if (fb::AsciiUpper(column.name) == wanted) return column;
  }
  throw std::out_of_range("La fila no tiene la columna " + std::string(name));
}

std::string TextRow::Text(std::string_view name) const {
  return Find(name).value.value_or(std::string());
}

std::int64_t TextRow::Int(std::string_view name) const {
  const Column& column = Find(name);
  if (!column.value) return 0;
  const std::string& text = *column.value;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Trailing characters, as in "12a" or "3.5", fail as well as "" or a non-numeric start.
  if (error != std::errc() || end != text.data() + text.size()) {
    throw Failure(Status::Failed("'" + text + "' is not a valid integer value"));
  }
  return number;
}

bool TextRow::IsNull(std::string_view name) const { return !Find(name).value; }

}  // namespace tarv::service::builders
