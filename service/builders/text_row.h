#ifndef TARV_SERVICE_BUILDERS_TEXT_ROW_H_
#define TARV_SERVICE_BUILDERS_TEXT_ROW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/statement.h"

namespace tarv::service::builders {

// One row of a query kept as text, column by column, so that it outlives its statement and its
// cursor.
class TextRow {
 public:
  // The current row of `query`: every column as fb::Statement::GetText gives it, NULL kept apart.
  static TextRow Of(const fb::Statement& query);

  // The text of the first column named `name` (without regard to letter case); "" for NULL. Throws
  // std::out_of_range for a name the row does not have.
  std::string Text(std::string_view name) const;
  // The same column as a whole number; 0 for NULL. Throws a Failure for other text, as the
  // database's conversion does.
  std::int64_t Int(std::string_view name) const;
  bool IsNull(std::string_view name) const;

 private:
  struct Column {
    std::string name;
    std::optional<std::string> value;
  };
  const Column& Find(std::string_view name) const;

  std::vector<Column> columns_;
};

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_TEXT_ROW_H_
