/*
 * Carries out one REST call's database work. Conexion reads Conexion.ini, borrows a company
 * attachment and builds an unstarted write transaction on it; the other operations check for that
 * state. Reads use the lease's reader, writes use write_transaction_, each error row gets a
 * transaction of its own, and the user lookup borrows from the users pool. CerrarTrans runs in
 * Conexion and in the destructor, so open work is rolled back before the lease goes back.
 */
#include "restserver/call_database.h"

#include <exception>

#include "common/connect_errors.h"
#include "common/database_name.h"
#include "common/log_row_text.h"
#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "restserver/conexion_ini.h"
#include "restserver/log_stamps.h"

namespace tarv::rest {
namespace {

// The first `limit` bytes of the UTF-8 `text` at most, ending at a character's end.
std::string_view Head(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Rolls back `transaction` when active, then starts it.
void Restart(fb::Transaction& transaction) {
  if (transaction.IsActive()) transaction.Rollback();
  transaction.Start();
}

fb::Timestamp ToTimestamp(const LocalTime& time) {
  // The fraction takes ten units per millisecond: 250 ms becomes 2500.
  return {{time.year, time.month, time.day},
          {time.hour, time.minute, time.second, time.millisecond * 10}};
}

}  // namespace

CallDatabase::CallDatabase(const CallEnvironment& environment, DatabaseUse use)
    : environment_(environment), use_(use) {}

// Rolling back here, before the members go, lets a failed rollback still mark the lease Discard
// before its destructor gives the attachment back.
CallDatabase::~CallDatabase() { CerrarTrans(); }

fb::Transaction& CallDatabase::transaction() {
  // write_transaction_ is emplaced only after the borrow succeeds, so its absence means not
  // connected, even for a reading call.
  if (!write_transaction_) throw fb::Error("The database is not connected.");
  return use_ == DatabaseUse::kWrites ? *write_transaction_ : company_database_->reader();
}

fb::Transaction& CallDatabase::read_transaction() {
  if (!company_database_) throw fb::Error("The database is not connected.");
  return company_database_->reader();
}

void CallDatabase::GeneraLogs(std::string_view metodo, std::string_view candea) {
  const int slot = environment_.trace_slots.Claim();
  // Slot 0 means every slot is held.
  if (slot == 0) return;
  const std::string stamp = TraceStamp(environment_.clock.Now());
  PendingTrace trace{slot,
                     "Log_metodo_M" + std::to_string(slot) + stamp + ".txt",
                     {std::string(metodo) + ": Fecha y hora de proceso: " + stamp,
                      "Valor entrada: ", std::string(Head(candea, kTraceInputLimit))}};
  if (environment_.trace_writer != nullptr) {
    environment_.trace_writer->Hand(std::move(trace));
  } else {
    SaveTrace(environment_.program_folder, trace, environment_.trace_slots, nullptr);
  }
}

Status CallDatabase::Conexion() {
  // Ending the transaction before the lease it runs on lets a second Conexion start over, giving
  // the old attachment back before borrowing again.
  CerrarTrans();
  write_transaction_.reset();
  company_database_.reset();
  settings_.reset();
  try {
    Result<connection::ConexionIni> file =
        ReadRestConexionIni((environment_.program_folder / "Conexion.ini").string());
    if (!file.ok()) return Status(file.status().kind(), file.status().message() + " BD:");
    settings_ = std::move(file).value();
    company_database_.emplace(
        environment_.company_attachments.Borrow(connection::CompanyConnectionParams(*settings_)));
    // Only constructed here; a writing call's RestartTrans starts it.
    write_transaction_.emplace(company_database_->attachment());
    return Status::OK();
  } catch (const fb::Error& failure) {
    // The kind of the fault is kept, so a lost connection stays kConnectionLost, while the text
    // comes from the fixed connect-error messages.
    return Status(failure.status().kind(), connection::MensajesErrorConexion(
                                               failure, connection::MessageVariant::kRestServer) +
                                               " BD:");
  } catch (const std::exception& failure) {
    return Status(StatusOf(failure).kind(),
                  connection::MensajesErrorConexion(std::string_view(failure.what()),
                                                    connection::MessageVariant::kRestServer) +
                      " BD:");
  }
}

void CallDatabase::RestartTrans() {
  fb::Transaction& transaction = this->transaction();
  // For a reading call, transaction() has already returned the reader, which reader() starts when
  // it is not active.
  if (use_ == DatabaseUse::kWrites) Restart(transaction);  // a reader is active already
}

Result<std::string> CallDatabase::BuscaUsuario(std::string_view usuario) {
  if (!settings_) return Status::Failed("The database is not connected. BD:");
  try {
    const fb::ConnectionParams params = connection::UsersConnectionParams(*settings_);
    const auto lookup = [&] {
      // The lease lives only inside the lambda, so the attachment goes back, or is closed, however
      // the lookup ends.
      AttachmentPool::Lease users_database = environment_.users_attachments.Borrow(params);
      try {
        fb::Statement users(users_database.reader(),
                            "SELECT USUARIO_ID, NOMBRE FROM USUARIOS "
                            "WHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ");
        users.SetText("NOMBRE", usuario);
        users.Open();
        // A user id of 0 or below counts as no user; the name returned is the stored one, not the
        // input.
        if (users.Fetch() && users.GetInt("USUARIO_ID") > 0) return users.GetText("NOMBRE");
        return std::string("SYSDBA");
      } catch (...) {
        users_database.Discard();
        throw;
      }
    };
    try {
      return lookup();
    } catch (const fb::Error& failure) {
      // An attachment lent without asking the server first may have been ended since (a restart
      // of the server); the pool asks before lending the next one.
      if (!failure.IsConnectionLost()) throw;
      // Retried once: the first attachment was discarded, so this borrows another, and a second
      // failure reaches the outer catch.
      return lookup();
    }
  } catch (const std::exception& failure) {
    return Status(StatusOf(failure).kind(), std::string(failure.what()) + " BD:" + settings_->lr);
  }
}

Status CallDatabase::LogErrores(std::string_view modulo, std::string_view mensaje) {
  try {
    if (!company_database_) throw fb::Error("The database is not connected.");
    // A transaction of its own on the call's attachment, so committing the row commits nothing of
    // the call's write transaction.
    fb::Transaction rows(company_database_->attachment());
    rows.Start();
    fb::Statement insert(rows,
                         "INSERT INTO QXTARV_LOGS (LOG_ID, MODULO, ERROR, FECHA_HORA) "
                         "VALUES (-1, :MODULO, :ERROR, :FECHA_HORA); ");
    insert.SetText("MODULO", modulo);
    insert.SetText("ERROR", LogRowText(mensaje));
    insert.SetTimestamp("FECHA_HORA", ToTimestamp(environment_.clock.Now()));
    insert.Execute();
    rows.Commit();
    return Status::OK();
  } catch (const std::exception& failure) {
    return StatusOf(failure);
  }
}

void CallDatabase::CerrarTrans() {
  // Returns when not connected or already ended, so the calls from Conexion and the destructor do
  // nothing then.
  if (!write_transaction_ || !write_transaction_->IsActive()) return;
  try {
    write_transaction_->Rollback();
  } catch (const std::exception&) {
    // A connection the server has dropped leaves nothing to roll back; one that refused the
    // rollback may still hold the call's work, so it is not lent to another call.
    company_database_->Discard();
  }
}

void CallDatabase::CallFailed() {
  // Does nothing before a successful borrow.
  if (company_database_) company_database_->Failed();
}

}  // namespace tarv::rest
