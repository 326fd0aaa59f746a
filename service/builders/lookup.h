#ifndef TARV_SERVICE_BUILDERS_LOOKUP_H_
#define TARV_SERVICE_BUILDERS_LOOKUP_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::service::builders {

// Opens `query`, calls `read_row` with its first row, and reads the rest of
// the rows without using them; returns whether there was a row. Only for
// queries that give at most a few rows: the server sends such a result's
// rows and its end in one reply, while closing a cursor that has not reached
// its end is one more round trip.
template <typename ReadRow>
bool ReadFirstRow(fb::Statement& query, ReadRow&& read_row) {
  query.Open();
  if (!query.Fetch()) return false;
  read_row(static_cast<const fb::Statement&>(query));
  while (query.Fetch()) {
  }
  return true;
}

// The text of the first column in the first row of `sql` run with the
// parameter `param` = `value`; "" when there is no row or the value is NULL.
// For queries that give at most a few rows (see ReadFirstRow).
std::string FirstText(fb::Transaction& read, std::string_view sql, std::string_view param, std::int64_t value);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_LOOKUP_H_
