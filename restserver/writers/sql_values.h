#ifndef TARV_RESTSERVER_WRITERS_SQL_VALUES_H_
#define TARV_RESTSERVER_WRITERS_SQL_VALUES_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "platform/firebird/date_time.h"

namespace tarv::fb {
class Statement;
class Transaction;
}  // namespace tarv::fb

// Short forms for the many one-row statements of the writers. Every statement
// runs in the caller's transaction; every failure throws fb::Error.
namespace tarv::rest {

using SqlValue =
    std::variant<std::nullptr_t, std::int64_t, double, std::string, fb::Date, fb::Timestamp>;

// One named parameter and its value.
struct SqlParam {
  std::string_view name;
  SqlValue value;
};
using SqlParams = std::initializer_list<SqlParam>;

// Sets each parameter of `statement`.
void Bind(fb::Statement& statement, SqlParams params);

// Runs an INSERT, UPDATE or EXECUTE PROCEDURE without outputs.
void ExecuteSql(fb::Transaction& transaction, std::string_view sql, SqlParams params = {});

// Column `column` of the first row of a SELECT: 0 (or "") when there is no
// row or the value is NULL, as the ERP's lookups expect.
std::int64_t FirstInt(fb::Transaction& transaction, std::string_view sql, SqlParams params,
                      std::string_view column);
double FirstDouble(fb::Transaction& transaction, std::string_view sql, SqlParams params,
                   std::string_view column);
std::string FirstText(fb::Transaction& transaction, std::string_view sql, SqlParams params,
                      std::string_view column);

// A fresh row id from the ERP's GEN_DOCTO_ID.
int NewDoctoId(fb::Transaction& transaction);

// NULL for 0, the id otherwise.
SqlValue IdOrNull(std::int64_t id);
// NULL for an id below 1, the id otherwise.
SqlValue PositiveIdOrNull(std::int64_t id);
// NULL for an empty text, the text otherwise.
SqlValue TextOrNull(std::string_view text);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_SQL_VALUES_H_
