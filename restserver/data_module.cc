/*
 * Implements the per-call data module. Conexion reads Conexion.ini afresh, borrows a company
 * attachment from the pool and opens the read-write transaction on it; trTrans, LogErrores and
 * CerrarTrans then work on that pair. BuscaUsuario borrows a separate users attachment for its
 * query alone. GeneraLogs builds a request trace in a claimed slot, then hands it to the trace
 * writer or saves it itself. An operation that meets a lost or refused connection either retries
 * once on a fresh lease or discards the lease so the pool does not lend it again.
 */
#include "restserver/data_module.h"

#include <exception>

#include "common/connect_errors.h"
#include "common/log_row_text.h"
#include "common/database_name.h"
#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "restserver/conexion_ini.h"
#include "restserver/log_stamps.h"

namespace tarv::rest {
namespace {

// The first `limit` bytes of the UTF-8 `text` at most, ending at a character's end.
std::string_view Head(std::string_view text, size_t limit) {
  // Text that fits is returned whole, so text[end] below is always a valid index.
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Rolls back `transaction` when active, then starts it.
void Restart(fb::Transaction& transaction) {
  // Rolling back first drops anything still uncommitted, so the new transaction sees committed
  // state only.
  if (transaction.IsActive()) transaction.Rollback();
  transaction.Start();
}

// The millisecond is scaled by ten for the timestamp's fraction field: 123 ms becomes 1230.
fb::Timestamp ToTimestamp(const LocalTime& time) {
  return {{time.year, time.month, time.day},
          {time.hour, time.minute, time.second, time.millisecond * 10}};
}

}  // namespace

TfrmDataModule::TfrmDataModule(const CallEnvironment& environment, DatabaseUse use)
    : environment_(environment), use_(use) {}

TfrmDataModule::~TfrmDataModule() { CerrarTrans(); }

fb::Transaction& TfrmDataModule::trTrans() {
  // tr_write_ is set only after Conexion has leased the attachment, so its presence stands for a
  // connection; a reading call still gets the lease's reader.
  if (!tr_write_) throw fb::Error("The database is not connected.");
  return use_ == DatabaseUse::kWrites ? *tr_write_ : ib_database1_->reader();
}

fb::Transaction& TfrmDataModule::trRead() {
  if (!ib_database1_) throw fb::Error("The database is not connected.");
  return ib_database1_->reader();
}

std::string TfrmDataModule::ConexionIniPath() const {
  return (environment_.program_folder / "Conexion.ini").string();
}

void TfrmDataModule::GeneraLogs(std::string_view metodo, std::string_view candea) {
  // A slot of 0 means every slot is held, and the trace is dropped instead of waiting.
  const int slot = environment_.trace_slots.Claim();
  if (slot == 0) return;
  const std::string stamp = TraceStamp(environment_.clock.Now());
  PendingTrace trace{slot,
                     "Log_metodo_M" + std::to_string(slot) + stamp + ".txt",
                     {std::string(metodo) + ": Fecha y hora de proceso: " + stamp, "Valor entrada: ",
                      std::string(Head(candea, kTraceInputLimit))}};
  // The writer takes the trace over; without one, the save happens on the call's thread before
  // returning.
  if (environment_.trace_writer != nullptr) {
    environment_.trace_writer->Hand(std::move(trace));
  } else {
    SaveTrace(environment_.program_folder, trace, environment_.trace_slots, nullptr);
  }
}

Status TfrmDataModule::Conexion() {
  std::string path = ConexionIniPath();
  // Ending the old transaction and resetting tr_write_ before the lease keeps the order the
  // members need: the transaction ends before the attachment goes back.
  CerrarTrans();
  tr_write_.reset();
  ib_database1_.reset();
  try {
    const RestConexionIni file = ReadRestConexionIni(path);
    // When the file cannot be read, both members stay empty, so trTrans and trRead then throw.
    if (!file.ini) return Status::Failed(file.error + " BD:");
    // The write transaction is bound to the attachment only after the borrow has succeeded.
    ib_database1_.emplace(environment_.company_attachments.Borrow(connection::CompanyConnectionParams(*file.ini)));
    tr_write_.emplace(ib_database1_->attachment());
    return Status::OK();
  } catch (const fb::Error& failure) {
    // Driver errors and any other exception's text are both mapped to the fixed REST-server
    // connect messages, with the same " BD:" suffix.
    return Status::Failed(connection::MensajesErrorConexion(failure, connection::MessageVariant::kRestServer) +
                          " BD:");
  } catch (const std::exception& failure) {
    return Status::Failed(connection::MensajesErrorConexion(std::string_view(failure.what()),
                                                            connection::MessageVariant::kRestServer) +
                          " BD:");
  }
}

void TfrmDataModule::RestartTrans() {
  fb::Transaction& transaction = trTrans();
  if (use_ == DatabaseUse::kWrites) Restart(transaction);  // a reader is active already
}

Result<std::string> TfrmDataModule::BuscaUsuario(std::string_view usuario) {
  std::string lr;
  try {
    const RestConexionIni file = ReadRestConexionIni(ConexionIniPath());
    if (!file.ini) return Status::Failed(file.error + " BD:");
    const connection::ConexionIni& ini = *file.ini;
    // LR is kept before the lookup so that every later failure message can end with it.
    lr = ini.lr;
    const fb::ConnectionParams params = connection::UsersConnectionParams(ini);
    const auto lookup = [&] {
      AttachmentPool::Lease ib_database2 = environment_.users_attachments.Borrow(params);
      try {
        fb::Statement ds_usuarios(ib_database2.reader(),
                                  "SELECT USUARIO_ID, NOMBRE FROM USUARIOS "
                                  "WHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ");
        ds_usuarios.SetText("NOMBRE", usuario);
        ds_usuarios.Open();
        // A matching row whose USUARIO_ID is zero or negative counts as no user, just like no row.
        if (ds_usuarios.Fetch() && ds_usuarios.GetInt("USUARIO_ID") > 0) return ds_usuarios.GetText("NOMBRE");
        return std::string("SYSDBA");
      } catch (...) {
        // Any failure discards the lease, so the pool closes that attachment instead of lending it
        // again.
        ib_database2.Discard();
        throw;
      }
    };
    try {
      return lookup();
    } catch (const fb::Error& failure) {
      // An attachment lent without asking the server first may have been ended since (a restart
      // of the server); the pool asks before lending the next one.
      if (!failure.IsConnectionLost()) throw;
      // There is only one retry: a second lost connection goes on to the outer handler.
      return lookup();
    }
  } catch (const std::exception& failure) {
    // Every std::exception ends here as a failed status. The LR part is empty when the failure
    // came before it was read.
    return Status::Failed(std::string(failure.what()) + " BD:" + lr);
  }
}

Status TfrmDataModule::LogErrores(std::string_view modulo, std::string_view mensaje) {
  try {
    // The row always goes through the read-write transaction, even for a reading call, because the
    // reader is read-only.
    if (!tr_write_) throw fb::Error("The database is not connected.");
    fb::Transaction& tr_trans = *tr_write_;
    // For a writing call this rolls back the body's uncommitted work, so only the error row is
    // committed.
    Restart(tr_trans);
    fb::Statement ib_query(tr_trans,
                           "INSERT INTO QXTARV_LOGS (LOG_ID, MODULO, ERROR, FECHA_HORA) "
                           "VALUES (-1, :MODULO, :ERROR, :FECHA_HORA); ");
    ib_query.SetText("MODULO", modulo);
    ib_query.SetText("ERROR", LogRowText(mensaje));
    ib_query.SetTimestamp("FECHA_HORA", ToTimestamp(environment_.clock.Now()));
    ib_query.Execute();
    // A failed Execute throws past the commit, which leaves the transaction active for CerrarTrans
    // to roll back.
    if (tr_trans.IsActive()) tr_trans.Commit();
    return Status::OK();
  } catch (const std::exception& failure) {
    return StatusOf(failure);
  }
}

void TfrmDataModule::CerrarTrans() {
  // The reader is left alone so that it can stay active for the attachment's next call.
  if (!tr_write_ || !tr_write_->IsActive()) return;
  try {
    tr_write_->Rollback();
  } catch (const std::exception&) {
    // A connection the server has dropped leaves nothing to roll back; one that refused the
    // rollback may still hold the call's work, so it is not lent to another call.
    ib_database1_->Discard();
  }
}

void TfrmDataModule::CallFailed() {
  // Before Conexion, or after it failed, there is no lease to mark.
  if (ib_database1_) ib_database1_->Failed();
}

std::string TfrmDataModule::LeerParams(std::string_view parametro, int no_param) {
  size_t open = std::string_view::npos;
  size_t from = 0;
  // Each pass finds one quoted pair; a no_param of zero or less skips the loop and gives an empty
  // text.
  for (int pair = 1; pair <= no_param; ++pair) {
    open = parametro.find('"', from);
    if (open == std::string_view::npos) return {};
    size_t close = parametro.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    // Example: in a "x" b "yz" with no_param 2, the first pass skips "x" and the second returns
    // yz.
    if (pair == no_param) return std::string(parametro.substr(open + 1, close - open - 1));
    from = close + 1;
  }
  return {};
}

}  // namespace tarv::rest
