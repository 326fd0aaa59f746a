#include "configurator/log/log_viewer.h"

#include <string_view>

#include "platform/firebird/attachment.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"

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

Status LogViewer::Abrir() {
  return CatchingFailures([this] {
    if (transaction_.IsActive()) transaction_.Rollback();
    transaction_.Start();
    Read();
    return Status::OK();
  });
}

Status LogViewer::Actualizar() {
  return CatchingFailures([this] {
    if (!transaction_.IsActive()) transaction_.Start();
    Read();
    return Status::OK();
  });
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

Result<std::string> LogViewer::TextoCompleto(std::size_t index) {
  const std::int64_t log_id = entries_.at(index).log_id;
  return CatchingFailures([&]() -> Result<std::string> {
    if (!transaction_.IsActive()) transaction_.Start();
    fb::Statement query(transaction_, kWholeTextSql);
    query.SetInt("LOG_ID", log_id);
    std::string text;
    fb::ReadFirstRow(query, [&](const fb::Statement& row) { text = row.GetText("ERROR"); });
    return text;
  });
}

void LogViewer::Cerrar() {
  // A transaction the server can no longer end goes with its connection: nothing to report.
  static_cast<void>(CatchingFailures([this] {
    if (transaction_.IsActive()) transaction_.Rollback();
    return Status::OK();
  }));
}

}  // namespace tarv::configurator
