/*
 * Each tick reconnects from scratch and records the outcome in the status file. It then flushes
 * queued start notes and runs the send cycles in order, but only after the platform's version
 * check passes, checking for a stop before each cycle.
 */
#include "service/service_tick.h"

#include <string>
#include <utility>

namespace tarv::service {

ServiceTick::ServiceTick(ServiceDatabase& database, StatusFile& status, PlatformClient& platform,
                         std::vector<SendCycle> cycles)
    : database_(database), status_(status), platform_(platform), cycles_(std::move(cycles)) {}

void ServiceTick::Run(std::stop_token stop) {
  // Disconnecting first makes every tick open a fresh connection, so one broken since the last
  // tick is not reused.
  database_.Desconectar();
  if (const Status connected = database_.ConectarDB(); !connected.ok()) {
    status_.Write(StatusFile::Failure(connected.message()));
    return;
  }
  status_.Write(StatusFile::Success());
  // Queued rows survive failed connects and are cleared once written, so each is logged exactly
  // once.
  for (const std::string& row : rows_to_log_) database_.RegistraLog(row);
  rows_to_log_.clear();
  if (stop.stop_requested() || !VersionPasses()) return;
  for (const SendCycle& cycle : cycles_) {
    if (stop.stop_requested()) return;
    cycle(stop);
  }
}

void ServiceTick::LogOnce(std::string row) { rows_to_log_.push_back(std::move(row)); }

bool ServiceTick::VersionPasses() {
  static const std::string kSubject = "ConsultarVersion";
  const VersionCheck check = platform_.CheckVersion();
  if (check.passed) {
    if (const auto row = version_failures_.WorksAgain(kSubject)) database_.RegistraLog(*row);
    return true;
  }
  // An empty row means the check was cut short by a stop; it is not counted as a repeated failure.
  if (check.row.empty()) return false;  // stopped
  if (const auto row = version_failures_.Failed(kSubject, check.failure, check.lead, check.row)) {
    database_.RegistraLog(*row);
  }
  return false;
}

}  // namespace tarv::service
