#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/firebird/transaction.h"
#include "platform/status/result.h"

namespace tarv::fb {
class Attachment;
}

namespace tarv::configurator {

// One row of the product's log table, as the log page lists it.
struct LogEntry {
  std::int64_t log_id = 0;
  std::string modulo;
  // The first 80 characters of the row's text.
  std::string mensaje;
  // "dd/mm/yyyy hh:nn:ss"; empty when the row has no time.
  std::string fecha_hora;

  bool operator==(const LogEntry&) const = default;
};

// The rows of QXTARV_LOGS, newest first, read in a transaction of the log page's own on the company
// connection. The transaction reads committed rows, so reading again shows rows that others (the
// service, the REST server) have added since.
class LogViewer {
 public:
  // `company` must be connected while rows are read and must outlive the viewer.
  explicit LogViewer(fb::Attachment& company);

  // Starts the transaction afresh (rolling back one still active) and reads every row. A failure
  // is the database's; the rows read before stay.
  Status Abrir();

  // Reads every row again in the running transaction (starting one when none runs). A failure is
  // the database's; the rows read before stay.
  Status Actualizar();

  // The whole text of the row at `index` of entries(), as stored now; empty when the row has no
  // text or is gone. A failure is the database's. Throws std::out_of_range for an index beyond the
  // rows.
  Result<std::string> TextoCompleto(std::size_t index);

  // Ends the transaction (rolls it back); the rows read stay. Never throws.
  void Cerrar();

  const std::vector<LogEntry>& entries() const { return entries_; }

 private:
  void Read();

  fb::Transaction transaction_;
  std::vector<LogEntry> entries_;
};

}  // namespace tarv::configurator
