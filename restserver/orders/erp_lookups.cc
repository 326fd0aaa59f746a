/*
 * Looks up one ERP id by a text, answering 0 with no query when the text overflows its column.
 */
#include "restserver/orders/erp_lookups.h"

#include <string>

#include "restserver/call/text_rules.h"
#include "restserver/writers/sql_values.h"

namespace tarv::rest {

bool FitsColumn(std::string_view text, std::size_t limit) { return CharacterCount(text) <= limit; }

int LookUpId(fb::Transaction& transaction, const IdLookup& lookup, std::string_view text) {
  // A 21-character key against kCustomerByKey's limit of 20 returns 0 here, as if no row matched.
  if (!FitsColumn(text, lookup.column_limit)) return 0;
  return static_cast<int>(
      FirstInt(transaction, lookup.sql, {{lookup.param, std::string(text)}}, lookup.id_column));
}

}  // namespace tarv::rest
