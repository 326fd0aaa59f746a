#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/firebird/date_time.h"

namespace Firebird {
class IMessageMetadata;
class IResultSet;
class IStatement;
}  // namespace Firebird

namespace tarv::fb {

class Attachment;
class CallStatus;
class Transaction;
class ParameterValues;
class OutputRow;
class TextCodec;

// One DML statement with named parameters, run in one transaction: INSERT/UPDATE/DELETE (also with
// RETURNING), SELECT (also from a selectable procedure) and EXECUTE PROCEDURE.
//
// Parameters are written ":NAME" (letters, digits, "_" and "$", starting with a letter or "_"); a
// name may appear several times, and every place takes the same value. Colons inside string
// literals, quoted names and comments are left alone. DDL and PSQL bodies do not belong here: use
// Transaction::ExecuteAsGiven().
//
// Text goes in and comes out as UTF-8; the attachment's TextCodec converts it. Each parameter keeps
// its value until it is set again, so a statement may be run repeatedly with only some values
// changed.
//
// The statement is prepared on first use and stays prepared (across transaction restarts) until the
// attachment disconnects. A statement of the same SQL text made later on the same connection takes
// over the prepared handle from the attachment's cache (Attachment::statement_cache()) instead of
// preparing again. Must be destroyed before its transaction. Every failure throws Error.
class Statement {
 public:
  Statement(Transaction& transaction, std::string_view sql);
  ~Statement();

  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // --- Parameters. `name` is matched without regard to letter case; a name that the SQL does not
  // hold throws Error. Every parameter must be set (SetNull() included) before the first run.
  void SetNull(std::string_view name);
  // Text, also for a text BLOB parameter (the value is written as a BLOB).
  void SetText(std::string_view name, std::string_view utf8);
  void SetInt(std::string_view name, std::int64_t value);
  void SetDouble(std::string_view name, double value);
  void SetBool(std::string_view name, bool value);
  void SetDate(std::string_view name, const Date& value);
  void SetTime(std::string_view name, const Time& value);
  void SetTimestamp(std::string_view name, const Timestamp& value);
  // Raw bytes, unconverted: a binary BLOB parameter (or a CHARACTER SET OCTETS one).
  void SetBinary(std::string_view name, std::string_view bytes);

  // --- Running.
  // Runs a statement that opens no cursor. When it has outputs (EXECUTE PROCEDURE, RETURNING), they
  // become the current row. Throws Error for a SELECT.
  void Execute();
  // Opens the cursor of a SELECT (closing one still open); Fetch() then moves to its first row.
  void Open();
  // Moves to the next row. After the last row it closes the cursor and gives false (no current
  // row); so does every later call until the next Open().
  bool Fetch();
  // Closes the cursor, if open. Also happens on destruction and on the next Open() or Execute().
  void Close();
  // Rows inserted, updated or deleted by the last Execute(); 0 before the first and after a failed
  // one. Asked of the server on the first call after an Execute(), so that runs whose count nobody
  // reads spare the round trip; throws Error when the server cannot tell it (the connection has
  // ended).
  std::uint64_t AffectedRows() const;

  // --- The current row. `name` is an output column's name or alias, matched without regard to
  // letter case (the first match counts); an unknown name, or no current row, throws Error. A NULL
  // value reads as "", 0, false or a zero date; IsNull() tells it apart.
  bool HasField(std::string_view name) const;
  bool IsNull(std::string_view name) const;
  // Any value as text: text as stored (CHAR without its trailing pad blanks), a text BLOB whole,
  // numbers with "." and no trailing zeros, dates as "dd/mm/yyyy", times as "hh:nn:ss", timestamps
  // as "dd/mm/yyyy hh:nn:ss", booleans as "True"/"False".
  std::string GetText(std::string_view name) const;
  // A number (or a text holding a whole number). A scaled NUMERIC rounds to the nearest whole
  // number.
  std::int64_t GetInt(std::string_view name) const;
  double GetDouble(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  Date GetDate(std::string_view name) const;
  Time GetTime(std::string_view name) const;
  Timestamp GetTimestamp(std::string_view name) const;
  // The raw bytes of a BLOB or text value, unconverted.
  std::string GetBinary(std::string_view name) const;

  // Output columns, known once the statement has run: count and names (aliases) in order.
  int FieldCount() const;
  std::string FieldName(int index) const;

 private:
  const TextCodec& Codec() const;
  // Prepares the statement unless it is prepared on the attachment's present connection.
  void Prepare();
  // Drops the handles of the prepared statement. A handle of the present connection whose last use
  // did not fail goes back to the attachment's cache; any other is freed. No cursor may be open.
  void Unprepare();
  // Throws Error for a failed call on the prepared handle (or its cursor), which is then freed
  // rather than reused: what state the server left it in is unknown.
  void CheckUse(CallStatus& status);
  // Runs the statement: a cursor for a SELECT, else a single execution.
  void Run(bool open_cursor);
  const OutputRow& CurrentRow() const;

  Transaction& transaction_;
  std::string sql_;  // with "?" in place of the named parameters
  std::unique_ptr<ParameterValues> parameters_;

  // The prepared statement, valid while the attachment's generation is `prepared_generation_`, and
  // its text as sent to the server (the cache's key).
  Firebird::IStatement* statement_ = nullptr;
  std::string prepared_text_;
  bool reusable_ = false;  // no call on `statement_` has failed since it was prepared
  Firebird::IMessageMetadata* input_ = nullptr;
  std::unique_ptr<OutputRow> row_;
  unsigned type_ = 0;  // isc_info_sql_stmt_*
  std::uint64_t prepared_generation_ = 0;

  Firebird::IResultSet* cursor_ = nullptr;
  bool has_row_ = false;
  // The count of the last Execute(); empty until AffectedRows() asks the server for it.
  mutable std::optional<std::uint64_t> affected_rows_ = 0;
};

}  // namespace tarv::fb
