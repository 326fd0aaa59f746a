/*
 * Runs a query bound to one integer parameter and returns the first column of its first row as
 * text; no row leaves the result "".
 */
#include "service/builders/lookup.h"

#include "platform/firebird/first_row.h"

namespace tarv::service::builders {

std::string FirstText(fb::Transaction& read, std::string_view sql, std::string_view param,
                      std::int64_t value) {
  fb::Statement query(read, sql);
  query.SetInt(param, value);
  std::string text;
  // Reads the column by the name the statement reports at index 0, so it needs no alias in `sql`.
  fb::ReadFirstRow(query, [&](const fb::Statement& row) { text = row.GetText(row.FieldName(0)); });
  return text;
}

}  // namespace tarv::service::builders
