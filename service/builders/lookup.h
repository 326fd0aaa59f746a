#ifndef TARV_SERVICE_BUILDERS_LOOKUP_H_
#define TARV_SERVICE_BUILDERS_LOOKUP_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::service::builders {

// The text of the first column in the first row of `sql` run with the
// parameter `param` = `value`; "" when there is no row or the value is NULL.
// For queries that give at most a few rows (see fb::ReadFirstRow).
std::string FirstText(fb::Transaction& read, std::string_view sql, std::string_view param,
                      std::int64_t value);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_LOOKUP_H_
