// CallDatabase: the company database as one REST call holds it. Each call makes its own, uses it
// on its own thread and frees it before replying; nothing in it is shared between calls. It holds
// the settings of Conexion.ini as the call read them, the attachment to the company database
// borrowed from the server's pool for the call, with the call's transaction, and the frame's
// general operations (trace, ERP user lookup, error rows).
//
// A reading call's transaction is the attachment's read-only, read-committed one, which the pool
// keeps active between calls; a writing call's is a read-write transaction of its own, which the
// writer starts for each item. Error rows are written in short read-write transactions of their
// own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/conexion_ini.h"
#include "platform/firebird/transaction.h"
#include "platform/status/result.h"
#include "restserver/attachment_pool.h"
#include "restserver/call/user_directory.h"
#include "restserver/call_environment.h"

namespace tarv::rest {

// The most of a call's input a request trace holds.
inline constexpr size_t kTraceInputLimit = 64 * 1024;

// Whether a call only reads the company database or also writes to it.
enum class DatabaseUse { kReads, kWrites };

class CallDatabase : public UserDirectory {
 public:
  explicit CallDatabase(const CallEnvironment& environment, DatabaseUse use = DatabaseUse::kReads);
  // Rolls back what is open and gives the company database back to the pool, which closes it
  // instead when the rollback failed; never throws.
  ~CallDatabase() override;

  CallDatabase(const CallDatabase&) = delete;
  CallDatabase& operator=(const CallDatabase&) = delete;

  // The call's transaction on the company database, for the method bodies: for a reading call the
  // read-only one, active; for a writing call the read-write one, which RestartTrans starts. Throws
  // fb::Error while the database is not connected (before Conexion, or after it failed).
  // Statements on it are the body's own locals and must be gone before the body returns.
  fb::Transaction& transaction();

  // The read-only, read-committed transaction of the attachment, active: for the frame's own
  // reads (the access key), whatever the call's use.
  fb::Transaction& read_transaction();

  // Writes the request trace "Log_metodo_M<k><stamp>.txt" beside the program through a free trace
  // slot k: the lines `metodo` + ": Fecha y hora de proceso: " + stamp, "Valor entrada: " and
  // `candea` cut to its first kTraceInputLimit bytes (never inside a character), stamped now. When
  // all four slots are held it writes nothing. The environment's trace writer saves it after this
  // returns; without one it is saved before. Never fails.
  void GeneraLogs(std::string_view metodo, std::string_view candea);

  // Reads Conexion.ini beside the program and connects to the company database it names: an open
  // attachment of exactly these connection parameters from the pool, or a new connection. The
  // settings read serve the rest of the call. Fails with the reason + " BD:" when the file is
  // missing or the connection fails (the reason is one of the fixed connect-error texts), of the
  // kind of the fault (a lost connection stays kConnectionLost); never holds a password.
  Status Conexion();

  // Rolls back the call's transaction when active, then starts it. For a reading call it only
  // makes sure the transaction is active: a read-committed read-only transaction has no view of
  // its own to renew (each statement sees every change committed before it began) and nothing to
  // undo, so a restart would cost two round trips for nothing. Throws fb::Error while not
  // connected.
  void RestartTrans();

  // The ERP user's name as stored in the users database when a user named `usuario` (letter case
  // ignored) exists there, otherwise "SYSDBA". The users database is the one the settings read by
  // Conexion name, borrowed from its pool for the lookup alone. A failure of the lookup closes the
  // attachment and gives the failure's message + " BD:" + the settings' LR value, of the failure's
  // kind (a busy users database is kBusy).
  Result<std::string> BuscaUsuario(std::string_view usuario) override;

  // Writes one row (module, message, now) into QXTARV_LOGS in a read-write transaction of its own
  // and commits it; the call's transaction is left as it is. Never throws: a failure comes back
  // of its kind (kMissingTable when the table is missing).
  Status LogErrores(std::string_view modulo, std::string_view mensaje);

  // Ends the call's read-write transaction, rolling back what is open. The read-only one stays
  // active for the attachment's next call. Never throws; when the rollback fails, the company
  // database is closed at the end of the call instead of going back to the pool.
  void CerrarTrans();

  // The call ends on a failure: the read-only transaction ends with it, and the attachment is
  // asked whether it still serves before its next call.
  void CallFailed();

 private:
  const CallEnvironment& environment_;
  const DatabaseUse use_;
  std::optional<connection::ConexionIni> settings_;
  // Declared in this order so that the transaction ends before its attachment goes back.
  std::optional<AttachmentPool::Lease> company_database_;
  std::optional<fb::Transaction> write_transaction_;
};

}  // namespace tarv::rest
