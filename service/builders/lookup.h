#ifndef TARV_SERVICE_BUILDERS_LOOKUP_H_
#define TARV_SERVICE_BUILDERS_LOOKUP_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::service::builders {

// The text of `field` in the first row of `sql` run with the parameter
// `param` = `value`; "" when there is no row or the field is NULL.
std::string FirstText(fb::Transaction& read, std::string_view sql, std::string_view param, std::int64_t value,
                      std::string_view field);

// The same with the parameter `param` taken from the field of that name in
// the current row of `source` (a NULL there stays NULL, which finds nothing).
std::string LookupText(fb::Transaction& read, std::string_view sql, const fb::Statement& source,
                       std::string_view param, std::string_view field);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_LOOKUP_H_
