// The service's connection to the company database, its two transactions, settings and log rows.
#ifndef TARV_SERVICE_DATABASE_SERVICE_DATABASE_H_
#define TARV_SERVICE_DATABASE_SERVICE_DATABASE_H_

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "platform/ini/file_system.h"
#include "platform/status/status.h"
#include "service/database/log_row_times.h"
#include "service/database/server_clock.h"
#include "service/database/transaction_preferences.h"
#include "service/platform/preferences.h"
#include "service/platform/service_log.h"

namespace tarv::service {

// The company database as the tick and its cycles use it: one connection, reopened on every tick,
// with the read transaction of the cycles and builders and the short write transaction of event
// deletes and log rows. Used by one thread at a time.
class ServiceDatabase : public Preferences, public ServiceLog {
 public:
  // Conexion.ini is looked for in `program_folder` on `files`, which must outlive this object.
  ServiceDatabase(ini::FileSystem& files, std::string program_folder);

  // ConectarDB: opens the company database named by Conexion.ini in the program's folder, as user
  // USUARIO with PASSWD and character set ISO8859_1, without a role. On failure the status's
  // message is the text the service shows: why Conexion.ini could not be read (ReadConexionFile;
  // kind kFailed), or the connect-error text of the service, which never holds the user or the
  // password (the kind the database's error codes tell, kFailed for any other failure).
  Status ConectarDB();

  // Desconectar: closes the connection when open; whatever was open on it ends with it.
  void Desconectar();

  bool IsConnected() const { return attachment_.IsConnected(); }

  // The parameters of the last successful ConectarDB, for connections of the cycles' own that must
  // reach the same database as the same user. They hold the password: never to be logged or shown.
  const fb::ConnectionParams& connection_params() const { return connection_params_; }

  // IniciarTrans: rolls the read transaction back when active, then starts it. Throws fb::Error.
  void IniciarTrans();

  // CerrarTrans: commits the read transaction when active. Throws fb::Error.
  void CerrarTrans();

  // GetPrefer: the VALOR of the settings row `nombre`, untrimmed, empty when missing. Reads in the
  // read transaction when a cycle has started it, else in a short read transaction of its own.
  // Throws fb::Error.
  std::string GetPrefer(std::string_view nombre) override;

  // RegistraLog: one row in QXTARV_LOGS (module "Windows Service", time from the server's
  // FECHA_SERVIDOR, never earlier than the row before: LogRowTimes), committed at once in the write
  // transaction, or held there during a log batch. The text is stored as LogRowText keeps it,
  // without the secrets given to KeepOutOfRows. Never throws: a row that cannot be written is lost.
  void RegistraLog(std::string_view log) override;

  // Blanks `secret` out of every row from now on; the latest kKeptSecrets are kept. Thread-safe.
  void KeepOutOfRows(std::string_view secret) override;
  static constexpr std::size_t kKeptSecrets = 8;

  // A log batch: from BeginLogBatch() on, RegistraLog leaves its rows uncommitted in the write
  // transaction until CommitLogBatch() or EndLogBatch(). A send cycle writes a row per element, and
  // a commit per row would force a write to disk each time. Within a batch the server's clock is
  // read for the first row after each commit and carried forward for the others (ServerClock). Rows
  // held when the connection fails or the program is killed are lost. Never throw.
  void BeginLogBatch();
  // Commits the rows held so far; the batch goes on.
  void CommitLogBatch();
  // Commits the rows held so far and ends the batch: each later row is committed at once again.
  void EndLogBatch();

  // For the cycles and builders: the connection and the two transactions.
  fb::Attachment& attachment() { return attachment_; }
  fb::Transaction& read_transaction() { return read_transaction_; }
  fb::Transaction& write_transaction() { return write_transaction_; }

 private:
  ini::FileSystem& files_;
  std::string program_folder_;
  // Declared before the transactions, which must go first.
  fb::Attachment attachment_;
  fb::Transaction read_transaction_{attachment_};
  fb::Transaction write_transaction_{attachment_};
  TransactionPreferences preferences_{read_transaction_};
  // The time of a log row written now: the server's clock, read afresh outside a batch, after the
  // time of the row before.
  fb::Timestamp ServerTime();
  // The secrets kept out of the rows, as they stand now.
  std::vector<std::string> Secrets() const;

  bool in_log_batch_ = false;
  std::optional<ServerClock> batch_clock_;  // the reading carried forward within a batch
  LogRowTimes row_times_;
  mutable std::mutex secrets_mutex_;
  std::vector<std::string> secrets_;  // the latest last
  fb::ConnectionParams connection_params_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_DATABASE_SERVICE_DATABASE_H_
