#include "service/service_tick.h"

#include <string>
#include <utility>

namespace tarv::service {

ServiceTick::ServiceTick(ServiceDatabase& database, StatusFile& status, PlatformClient& platform,
                         std::vector<SendCycle> cycles)
    : database_(database), status_(status), platform_(platform), cycles_(std::move(cycles)) {}

void ServiceTick::TemporizadorTimer(std::stop_token stop) {
  database_.Desconectar();
  std::string error;
  database_.ConectarDB(error);
  if (!error.empty() || !database_.IsConnected()) {
    status_.Write(StatusFile::Failure(error));
    return;
  }
  status_.Write(StatusFile::Success());
  if (stop.stop_requested() || !platform_.RevisarVersion(database_)) return;
  for (const SendCycle& cycle : cycles_) {
    if (stop.stop_requested()) return;
    cycle(stop);
  }
}

}  // namespace tarv::service
