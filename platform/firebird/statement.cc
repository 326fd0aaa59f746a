/*
 * Runs one SQL statement with named parameters in a transaction and reads its results. The
 * constructor rewrites the named parameters into positions. Execute and Open prepare the statement
 * on demand through the attachment's statement cache, and prepare it again once the connection's
 * generation changes. Each then builds the input message from the values given to the Set methods
 * and runs it. Open leaves a cursor that Fetch walks row by row into the OutputRow buffer, and the
 * Get methods read the current row by name.
 */
#include "platform/firebird/statement.h"

#include "platform/firebird/attachment.h"
#include "platform/firebird/named_sql.h"
#include "platform/firebird/output_row.h"
#include "platform/firebird/parameter_values.h"
#include "platform/firebird/status.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

bool IsSelect(unsigned statement_type) {
  return statement_type == isc_info_sql_stmt_select ||
         statement_type == isc_info_sql_stmt_select_for_upd;
}

}  // namespace

Statement::Statement(Transaction& transaction, std::string_view sql) : transaction_(transaction) {
  NamedSql named = RewriteNamedParameters(sql);
  sql_ = std::move(named.sql);
  parameters_ = std::make_unique<ParameterValues>(std::move(named.names));
}

Statement::~Statement() {
  Close();
  Unprepare();
}

const TextCodec& Statement::Codec() const { return transaction_.attachment().codec(); }

// row_ and input_ go first, because both describe this handle and would be stale without it.
void Statement::Unprepare() {
  row_.reset();
  if (input_ != nullptr) input_->release();
  input_ = nullptr;
  if (statement_ == nullptr) return;
  Attachment& attachment = transaction_.attachment();
  // A handle counts as current only on the live connection of the generation it was prepared in.
  // Only a current handle that no failure has marked can go back to the cache.
  const bool current = attachment.IsConnected() && !attachment.lost() &&
                       prepared_generation_ == attachment.generation();
  if (current && reusable_) {
    attachment.statement_cache().GiveBack(prepared_text_, statement_);
  } else {
    CallStatus status;
    // On the connection it was prepared on, the server frees it; a handle of an earlier or a lost
    // connection is only released.
    if (current) statement_->free(&status);
    // A failed free still releases the interface, so it is let go on every path.
    if (!current || status.Failed()) statement_->release();
  }
  statement_ = nullptr;
  reusable_ = false;
}

void Statement::CheckUse(CallStatus& status) {
  // Any failed call keeps the handle out of the cache before the attachment checks the status.
  if (status.Failed()) reusable_ = false;
  transaction_.attachment().Check(status);
}

void Statement::Prepare() {
  Attachment& attachment = transaction_.attachment();
  // A handle from the current generation is kept. After a reconnect the generation differs, and
  // the statement is prepared anew.
  if (statement_ != nullptr && prepared_generation_ == attachment.generation()) return;
  Unprepare();

  // The converted text is kept because the same bytes key the cache when the handle is given back.
  prepared_text_ = Codec().ToDatabase(sql_);
  try {
    statement_ = attachment.statement_cache().Acquire(attachment.handle(), transaction_.handle(),
                                                      prepared_text_, Codec());
  } catch (const Error& error) {
    attachment.NoteFailure(error);
    throw;
  }
  prepared_generation_ = attachment.generation();
  try {
    // The type and the metadata come from the handle (prefetched when it was prepared), so they
    // match it whether it is new or reused.
    CallStatus status;
    type_ = statement_->getType(&status);
    status.Check(Codec());
    input_ = statement_->getInputMetadata(&status);
    status.Check(Codec());
    const unsigned input_count = input_->getCount(&status);
    status.Check(Codec());
    // The server's count must match the named positions: 2 server parameters against 3 named
    // positions throws.
    if (input_count != parameters_->PositionCount()) {
      throw Error("The statement has " + std::to_string(input_count) + " parameters but " +
                  std::to_string(parameters_->PositionCount()) + " named ones.");
    }
    Firebird::IMessageMetadata* output = statement_->getOutputMetadata(&status);
    status.Check(Codec());
    row_ = std::make_unique<OutputRow>(transaction_, output);
  } catch (const Error&) {
    Unprepare();  // a half-prepared statement must not count as prepared, nor be reused
    throw;
  }
  // Only a fully prepared handle may go back to the cache.
  reusable_ = true;
}

void Statement::Run(bool open_cursor) {
  // A failed run leaves the count at 0. A successful Execute empties it so that AffectedRows asks
  // the handle.
  affected_rows_ = 0;  // until an Execute() succeeds
  Close();
  Prepare();
  // A SELECT must be opened and anything else executed. A mismatch throws before any input is
  // built.
  if (IsSelect(type_) != open_cursor) {
    throw Error(open_cursor ? "Only a SELECT opens a cursor."
                            : "A SELECT is opened, not executed.");
  }
  InputMessage input;
  // Without parameters no message is built, and a null metadata and buffer are passed.
  if (parameters_->PositionCount() > 0) parameters_->Build(input_, transaction_, input);
  void* input_buffer = input.metadata != nullptr ? input.buffer.data() : nullptr;
  // A statement with no output columns gets no output message.
  Firebird::IMessageMetadata* output = row_->Count() > 0 ? row_->metadata() : nullptr;
  void* output_buffer = output != nullptr ? row_->buffer() : nullptr;

  CallStatus status;
  if (open_cursor) {
    cursor_ = statement_->openCursor(&status, transaction_.handle(), input.metadata, input_buffer,
                                     output, 0);
    CheckUse(status);
    return;
  }
  statement_->execute(&status, transaction_.handle(), input.metadata, input_buffer, output,
                      output_buffer);
  CheckUse(status);
  // Execute fills the output buffer once, so a statement with output columns has that single row
  // current right away.
  has_row_ = output != nullptr;
  affected_rows_.reset();
}

void Statement::Execute() { Run(false); }

void Statement::Open() { Run(true); }

bool Statement::Fetch() {
  has_row_ = false;
  // Without Open, or once the cursor has ended, Fetch returns false.
  if (cursor_ == nullptr) return false;
  CallStatus status;
  const int result = cursor_->fetchNext(&status, row_->buffer());
  CheckUse(status);
  if (result == Firebird::IStatus::RESULT_OK) {
    has_row_ = true;
    return true;
  }
  // At the end of the rows the cursor is closed, so later fetches return false and a new Open can
  // run.
  Close();
  return false;
}

void Statement::Close() {
  has_row_ = false;
  if (cursor_ == nullptr) return;
  CallStatus status;
  // A cursor whose transaction or connection has ended cannot be closed any more; it is only
  // released.
  if (!transaction_.attachment().lost())
    cursor_->close(&status);  // releases the interface on success
  if (transaction_.attachment().lost() || status.Failed()) {
    cursor_->release();
    // A cursor that could not be closed keeps its handle out of the cache.
    reusable_ = false;
  }
  cursor_ = nullptr;
}

std::uint64_t Statement::AffectedRows() const {
  if (!affected_rows_) {
    // Only a successful Execute() empties the count, and its handle stays with this statement until
    // the next run. The handle can only tell its count on the connection it ran on.
    Attachment& attachment = transaction_.attachment();
    if (!attachment.IsConnected() || attachment.lost() ||
        prepared_generation_ != attachment.generation()) {
      throw Error("The connection that ran the statement has ended; its row count is lost.");
    }
    CallStatus status;
    const std::uint64_t count = statement_->getAffectedRecords(&status);
    attachment.Check(status);
    // The count is kept until the next run.
    affected_rows_ = count;
  }
  return *affected_rows_;
}

// A NULL takes the parameter's declared type when the message is built.
void Statement::SetNull(std::string_view name) { parameters_->Set(name, NullValue{}); }
// Text is converted to the database character set only when Build runs, while binary values are
// sent as given.
void Statement::SetText(std::string_view name, std::string_view utf8) {
  parameters_->Set(name, TextValue{std::string(utf8)});
}
void Statement::SetInt(std::string_view name, std::int64_t value) { parameters_->Set(name, value); }
void Statement::SetDouble(std::string_view name, double value) { parameters_->Set(name, value); }
void Statement::SetBool(std::string_view name, bool value) { parameters_->Set(name, value); }
void Statement::SetDate(std::string_view name, const Date& value) { parameters_->Set(name, value); }
void Statement::SetTime(std::string_view name, const Time& value) { parameters_->Set(name, value); }
void Statement::SetTimestamp(std::string_view name, const Timestamp& value) {
  parameters_->Set(name, value);
}
void Statement::SetBinary(std::string_view name, std::string_view bytes) {
  parameters_->Set(name, BinaryValue{std::string(bytes)});
}

// has_row_ is set only by a successful Fetch or by an Execute with output. Close and every Fetch
// that finds no row clear it.
const OutputRow& Statement::CurrentRow() const {
  if (!has_row_) throw Error("There is no current row.");
  return *row_;
}

// Names can be checked before any row once the statement is prepared. Before Prepare there is no
// row description, and the answer is false.
bool Statement::HasField(std::string_view name) const { return row_ != nullptr && row_->Has(name); }

bool Statement::IsNull(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.IsNull(row.IndexOf(name));
}
std::string Statement::GetText(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.Text(row.IndexOf(name));
}
std::int64_t Statement::GetInt(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.Int(row.IndexOf(name));
}
double Statement::GetDouble(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.Double(row.IndexOf(name));
}
bool Statement::GetBool(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.Bool(row.IndexOf(name));
}
Date Statement::GetDate(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.DateOf(row.IndexOf(name));
}
Time Statement::GetTime(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.TimeOf(row.IndexOf(name));
}
Timestamp Statement::GetTimestamp(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.TimestampOf(row.IndexOf(name));
}
std::string Statement::GetBinary(std::string_view name) const {
  const OutputRow& row = CurrentRow();
  return row.Binary(row.IndexOf(name));
}

int Statement::FieldCount() const { return row_ != nullptr ? row_->Count() : 0; }

std::string Statement::FieldName(int index) const {
  // Before the first run there are no fields, so every index throws.
  if (row_ == nullptr || index < 0 || index >= row_->Count())
    throw Error("No field at that position.");
  return row_->Name(index);
}

}  // namespace tarv::fb
