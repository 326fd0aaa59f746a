#include "configurator/log/log_viewer.h"

#include <string_view>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"

namespace tarv::configurator {
namespace {

constexpr std::string_view kRowsSql =
    "SELECT A.LOG_ID, A.MODULO, A.ERROR, CAST(SUBSTRING(A.ERROR FROM 1 for 80) AS VARCHAR (80))AS MENSAJE, "
    "A.FECHA_HORA\n"
    "FROM QXTARV_LOGS A ORDER BY FECHA_HORA DESC";

// The list carries only the cut text; the whole text of one row is read when someone asks for it,
// so that a long log does not cost a read of every row's text.
constexpr std::string_view kWholeTextSql =
    "SELECT A.ERROR FROM QXTARV_LOGS A WHERE A.LOG_ID = :LOG_ID";

}  // namespace

LogViewer::LogViewer(fb::Attachment& company) : transaction_(company) {}

void LogViewer::Abrir() {
  if (transaction_.IsActive()) transaction_.Rollback();
  transaction_.Start();
  Read();
}

void LogViewer::Actualizar() {
  if (!transaction_.IsActive()) transaction_.Start();
  Read();
}

void LogViewer::Read() {
  std::vector<LogEntry> rows;
  fb::Statement query(transaction_, kRowsSql);
  query.Open();
  while (query.Fetch()) {
    rows.push_back({.log_id = query.GetInt("LOG_ID"),
                    .modulo = query.GetText("MODULO"),
                    .mensaje = query.GetText("MENSAJE"),
                    .fecha_hora = query.GetText("FECHA_HORA")});
  }
  entries_ = std::move(rows);
}

std::string LogViewer::TextoCompleto(std::size_t index) {
  const std::int64_t log_id = entries_.at(index).log_id;
  if (!transaction_.IsActive()) transaction_.Start();
  fb::Statement query(transaction_, kWholeTextSql);
  query.SetInt("LOG_ID", log_id);
  std::string text;
  fb::ReadFirstRow(query, [&](const fb::Statement& row) { text = row.GetText("ERROR"); });
  return text;
}

void LogViewer::Cerrar() {
  try {
    if (transaction_.IsActive()) transaction_.Rollback();
  } catch (const fb::Error&) {
    // A transaction the server can no longer end goes with its connection.
  }
}

}  // namespace tarv::configurator
