// TfrmDataModule: the data module of one REST call. Each call makes its own, uses it on its own
// thread and frees it before replying; nothing in it is shared between calls. It holds the
// connection to the company database (IBDatabase1), borrowed from the server's pool for the call,
// with the call's transaction (trTrans), and the frame's general operations.
//
// A reading call's trTrans is the attachment's read-only, read-committed transaction, which the
// pool keeps active between calls; a writing call's is a read-write transaction of its own, which
// the writer starts for each item. Error rows are always written in a read-write transaction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/firebird/transaction.h"
#include "platform/status/result.h"
#include "restserver/attachment_pool.h"
#include "restserver/call_environment.h"

namespace tarv::rest {

// The most of a call's input a request trace holds.
inline constexpr size_t kTraceInputLimit = 64 * 1024;

// Whether a call only reads the company database or also writes to it.
enum class DatabaseUse { kReads, kWrites };

class TfrmDataModule {
 public:
  explicit TfrmDataModule(const CallEnvironment& environment, DatabaseUse use = DatabaseUse::kReads);
  // Rolls back what is open and gives the company database back to the pool, which closes it
  // instead when the rollback failed; never throws.
  ~TfrmDataModule();

  TfrmDataModule(const TfrmDataModule&) = delete;
  TfrmDataModule& operator=(const TfrmDataModule&) = delete;

  // The call's transaction on the company database, for the method bodies: for a reading call the
  // read-only one, active; for a writing call the read-write one, which RestartTrans starts. Throws
  // fb::Error while the database is not connected (before Conexion, or after it failed).
  // Statements on trTrans are the body's own locals and must be gone before the body returns.
  fb::Transaction& trTrans();

  // The read-only, read-committed transaction of the attachment, active: for the frame's own
  // reads (the access key), whatever the call's use.
  fb::Transaction& trRead();

  // Writes the request trace "Log_metodo_M<k><stamp>.txt" beside the program through a free trace
  // slot k: the lines `metodo` + ": Fecha y hora de proceso: " + stamp, "Valor entrada: " and
  // `candea` cut to its first kTraceInputLimit bytes (never inside a character), stamped now. When
  // all four slots are held it writes nothing. The environment's trace writer saves it after this
  // returns; without one it is saved before. Never fails.
  void GeneraLogs(std::string_view metodo, std::string_view candea);

  // Connects IBDatabase1 to the company database named by Conexion.ini beside the program, read
  // afresh: an open attachment of exactly these connection parameters from the pool, or a new
  // connection. Fails with the reason + " BD:" when the file is missing or the connection fails
  // (the reason is one of the fixed connect-error texts); never holds a password.
  Status Conexion();

  // Rolls back trTrans when active, then starts it. For a reading call it only makes sure trTrans
  // is active: a read-committed read-only transaction has no view of its own to renew (each
  // statement sees every change committed before it began) and nothing to undo, so a restart
  // would cost two round trips for nothing. Throws fb::Error while not connected.
  void RestartTrans();

  // The ERP user's name as stored in the users database when a user named `usuario` (letter case
  // ignored) exists there, otherwise "SYSDBA". The users database is named by Conexion.ini, read
  // afresh, and borrowed from its pool for the lookup alone. A failure of the lookup closes the
  // attachment and gives the failure's message + " BD:" + the LR value of Conexion.ini.
  Result<std::string> BuscaUsuario(std::string_view usuario);

  // Writes one row (module, message, now) into QXTARV_LOGS in the call's read-write transaction,
  // after rolling back what it held (a writer's trTrans), and commits it. Never throws: a
  // failure comes back of its kind (kMissingTable when the table is missing).
  Status LogErrores(std::string_view modulo, std::string_view mensaje);

  // Ends the call's read-write transaction, rolling back what is open. The read-only one stays
  // active for the attachment's next call. Never throws; when the rollback fails, the company
  // database is closed at the end of the call instead of going back to the pool.
  void CerrarTrans();

  // The call ends on a failure: the read-only transaction ends with it, and the attachment is
  // asked whether it still serves before its next call.
  void CallFailed();

  // The `no_param`-th text enclosed in double quotes in `parametro` (pairs counted from 1, quotes
  // left out); empty when there is no such pair.
  static std::string LeerParams(std::string_view parametro, int no_param);

 private:
  std::string ConexionIniPath() const;

  const CallEnvironment& environment_;
  const DatabaseUse use_;
  // Declared in this order so that the transaction ends before its attachment goes back.
  std::optional<AttachmentPool::Lease> ib_database1_;
  std::optional<fb::Transaction> tr_write_;
};

}  // namespace tarv::rest
