// One tick of the service's timer: connect, report the connect, check the platform, run the cycles.
#ifndef TARV_SERVICE_SERVICE_TICK_H_
#define TARV_SERVICE_SERVICE_TICK_H_

#include <stop_token>
#include <string>
#include <vector>

#include "service/database/service_database.h"
#include "service/platform/platform_client.h"
#include "service/platform/repeated_failures.h"
#include "service/send_cycles.h"
#include "service/status_file.h"

namespace tarv::service {

// The tick's gate. Nothing is sent when the connect fails or the platform's version does not match;
// both are tried again on the next tick.
class ServiceTick {
 public:
  // Everything must outlive the tick.
  ServiceTick(ServiceDatabase& database, StatusFile& status, PlatformClient& platform,
              std::vector<SendCycle> cycles);

  // Runs one tick: disconnects, connects from Conexion.ini and writes the outcome to the status
  // file. On a failed connect the tick ends there, with no log row. Otherwise the version check
  // runs; when it passes, the cycles run in order, each to its end; a stop request ends the tick
  // after the cycle in progress. A version check that fails the same way tick after tick logs its
  // row at the first tick and then at most every few minutes with the number of ticks since; the
  // first check that passes after it says so. Throws only what the status file's write throws.
  void Run(std::stop_token stop);

  // Writes `row` to the log rows at the first tick that connects, and never again.
  void LogOnce(std::string row);

 private:
  // RevisarVersion, with its rows kept from repeating.
  bool VersionPasses();

  ServiceDatabase& database_;
  StatusFile& status_;
  PlatformClient& platform_;
  std::vector<SendCycle> cycles_;
  std::vector<std::string> rows_to_log_;
  RepeatedFailures version_failures_{RepeatedFailures::kTickFailureInterval};
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SERVICE_TICK_H_
