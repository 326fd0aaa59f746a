#pragma once

#include "platform/firebird/statement.h"

namespace tarv::fb {

// Opens `query`, calls `read_row` with its first row, and reads the rest of the rows without using
// them; returns whether there was a row. Only for queries that give at most a few rows: the server
// sends such a result's rows and its end in one reply, while closing a cursor that has not reached
// its end costs another round trip.
template <typename ReadRow>
bool ReadFirstRow(Statement& query, ReadRow&& read_row) {
  query.Open();
  if (!query.Fetch()) return false;
  read_row(static_cast<const Statement&>(query));
  while (query.Fetch()) continue;
  return true;
}

}  // namespace tarv::fb
