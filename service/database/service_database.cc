#include "service/database/service_database.h"

#include <exception>
#include <utility>

#include "common/connect_errors.h"
#include "common/log_row_text.h"
#include "platform/firebird/error.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "service/database/conexion_file.h"

namespace tarv::service {
namespace {

void RollbackIfActive(fb::Transaction& transaction) {
  if (transaction.IsActive()) transaction.Rollback();
}

void CommitIfActive(fb::Transaction& transaction) {
  if (transaction.IsActive()) transaction.Commit();
}

}  // namespace

ServiceDatabase::ServiceDatabase(ini::FileSystem& files, std::string program_folder)
    : files_(files), program_folder_(std::move(program_folder)) {}

Status ServiceDatabase::ConectarDB() {
  const Result<connection::ConexionIni> file =
      ReadConexionFile(files_, program_folder_ + "/Conexion.ini");
  if (!file.ok()) return file.status();
  const connection::ConexionIni& ini = *file;
  try {
    const fb::ConnectionParams params = connection::CompanyConnectionParams(ini);
    attachment_.Connect(params);
    connection_params_ = params;
    return Status::OK();
  } catch (const fb::Error& e) {
    return Status(e.status().kind(),
                  connection::MensajesErrorConexion(e, connection::MessageVariant::kService));
  } catch (const std::exception& e) {
    return Status(StatusOf(e).kind(), connection::MensajesErrorConexion(
                                          e.what(), connection::MessageVariant::kService));
  }
}

void ServiceDatabase::Desconectar() { attachment_.Disconnect(); }

void ServiceDatabase::IniciarTrans() {
  RollbackIfActive(read_transaction_);
  read_transaction_.Start();
}

void ServiceDatabase::CerrarTrans() { CommitIfActive(read_transaction_); }

std::string ServiceDatabase::GetPrefer(std::string_view nombre) {
  // The version check reads before any cycle has started the read transaction; that read gets a
  // transaction of its own, so no read transaction is left open until the next tick.
  return preferences_.GetPrefer(nombre);
}

void ServiceDatabase::RegistraLog(std::string_view log) {
  try {
    // Outside a batch every row starts afresh; inside one the rows join the batch's transaction.
    if (!in_log_batch_ || !write_transaction_.IsActive()) {
      RollbackIfActive(write_transaction_);
      write_transaction_.Start();
    }
    const fb::Timestamp fecha_hora = ServerTime();
    fb::Statement insert(
        write_transaction_,
        "INSERT INTO QXTARV_LOGS (LOG_ID, MODULO, ERROR, FECHA_HORA) VALUES (:LOG_ID, :MODULO, "
        ":ERROR, :FECHA_HORA);");
    insert.SetInt("LOG_ID", -1);
    insert.SetText("MODULO", "Windows Service");
    insert.SetText("ERROR", LogRowText(log, Secrets()));
    insert.SetTimestamp("FECHA_HORA", fecha_hora);
    insert.Execute();
    if (!in_log_batch_) CommitIfActive(write_transaction_);
  } catch (...) {
    // Within a batch the failed statement has been undone and the rows before it stay held.
    if (in_log_batch_) return;
    try {
      RollbackIfActive(write_transaction_);
    } catch (...) {
      // The row is lost either way; a log writer must not fail its caller.
    }
  }
}

void ServiceDatabase::KeepOutOfRows(std::string_view secret) {
  if (secret.empty()) return;
  std::lock_guard lock(secrets_mutex_);
  std::erase(secrets_, secret);
  secrets_.emplace_back(secret);
  if (secrets_.size() > kKeptSecrets) secrets_.erase(secrets_.begin());
}

std::vector<std::string> ServiceDatabase::Secrets() const {
  std::lock_guard lock(secrets_mutex_);
  return secrets_;
}

fb::Timestamp ServiceDatabase::ServerTime() {
  if (in_log_batch_ && batch_clock_)
    return row_times_.Next(batch_clock_->At(ServerClock::Local::now()));
  fb::Statement clock(write_transaction_, "SELECT A.FECHA, A.HORA FROM FECHA_SERVIDOR A");
  fb::Timestamp fecha_hora;
  ServerClock::Local::time_point read_at;
  const bool found = fb::ReadFirstRow(clock, [&](const fb::Statement& row) {
    fecha_hora = {row.GetDate("FECHA"), row.GetTime("HORA")};
    read_at = ServerClock::Local::now();
  });
  if (!found) return fecha_hora;
  if (in_log_batch_) batch_clock_.emplace(fecha_hora, read_at);
  return row_times_.Next(fecha_hora);
}

void ServiceDatabase::BeginLogBatch() { in_log_batch_ = true; }

void ServiceDatabase::CommitLogBatch() {
  batch_clock_.reset();
  try {
    CommitIfActive(write_transaction_);
  } catch (...) {
    try {
      RollbackIfActive(write_transaction_);
    } catch (...) {
      // The rows are lost either way.
    }
  }
}

void ServiceDatabase::EndLogBatch() {
  CommitLogBatch();
  in_log_batch_ = false;
}

}  // namespace tarv::service
