/*
 * Thin wrappers over fb::Statement for one-shot statements in the caller's transaction. Bind walks
 * the parameter list and sends each variant alternative to the matching setter by name. ExecuteSql
 * and the First* readers each build a local statement, bind it, and then either execute it or
 * fetch one row. The readers turn both "no row" and NULL into 0 or "", so a caller cannot tell the
 * two apart. The *OrNull helpers turn ids and texts that mean "none" into NULL.
 */
#include "restserver/writers/sql_values.h"

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::rest {

namespace {

// Runs a SELECT and leaves `statement` on its first row; false when there is none.
bool OpenFirstRow(fb::Statement& statement, SqlParams params) {
  // Parameters are set before Open so that the query runs with them.
  Bind(statement, params);
  statement.Open();
  // Fetch reports whether a row came and leaves the statement on it, ready for the caller's Get
  // calls.
  return statement.Fetch();
}

}  // namespace

void Bind(fb::Statement& statement, SqlParams params) {
  for (const SqlParam& param : params) {
    // std::visit picks the lambda's instance for the alternative held, and if constexpr compiles
    // only the setter that fits it.
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            statement.SetNull(param.name);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            statement.SetInt(param.name, value);
          } else if constexpr (std::is_same_v<T, double>) {
            statement.SetDouble(param.name, value);
          } else if constexpr (std::is_same_v<T, std::string>) {
            statement.SetText(param.name, value);
          } else if constexpr (std::is_same_v<T, fb::Date>) {
            statement.SetDate(param.name, value);
          } else {
            // The else branch takes the last alternative, fb::Timestamp; a new SqlValue
            // alternative needs its own branch before this one.
            statement.SetTimestamp(param.name, value);
          }
        },
        param.value);
  }
}

void ExecuteSql(fb::Transaction& transaction, std::string_view sql, SqlParams params) {
  fb::Statement statement(transaction, sql);
  Bind(statement, params);
  statement.Execute();
}

std::int64_t FirstInt(fb::Transaction& transaction, std::string_view sql, SqlParams params,
                      std::string_view column) {
  fb::Statement statement(transaction, sql);
  // Short-circuiting means GetInt runs only on a fetched, non-NULL value; a MONEDA_ID with no
  // matching row gives 0.
  if (!OpenFirstRow(statement, params) || statement.IsNull(column)) return 0;
  return statement.GetInt(column);
}

double FirstDouble(fb::Transaction& transaction, std::string_view sql, SqlParams params,
                   std::string_view column) {
  fb::Statement statement(transaction, sql);
  if (!OpenFirstRow(statement, params) || statement.IsNull(column)) return 0;
  return statement.GetDouble(column);
}

std::string FirstText(fb::Transaction& transaction, std::string_view sql, SqlParams params,
                      std::string_view column) {
  fb::Statement statement(transaction, sql);
  if (!OpenFirstRow(statement, params) || statement.IsNull(column)) return {};
  return statement.GetText(column);
}

int NewDoctoId(fb::Transaction& transaction) {
  fb::Statement statement(transaction, "EXECUTE PROCEDURE GEN_DOCTO_ID");
  statement.Execute();
  // DOCTO_ID is read after Execute and narrowed from 64 bits to int.
  return static_cast<int>(statement.GetInt("DOCTO_ID"));
}

// Only 0 becomes NULL here, so -1 stays -1; PositiveIdOrNull(-1) gives NULL.
SqlValue IdOrNull(std::int64_t id) { return id == 0 ? SqlValue(nullptr) : SqlValue(id); }

SqlValue PositiveIdOrNull(std::int64_t id) { return id < 1 ? SqlValue(nullptr) : SqlValue(id); }

SqlValue TextOrNull(std::string_view text) {
  return text.empty() ? SqlValue(nullptr) : SqlValue(std::string(text));
}

}  // namespace tarv::rest
