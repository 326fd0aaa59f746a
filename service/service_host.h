// The running service: every part of APITarvQorin that lives from start to SIGTERM.
#ifndef TARV_SERVICE_SERVICE_HOST_H_
#define TARV_SERVICE_SERVICE_HOST_H_

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <vector>

#include "service/process_part.h"

namespace tarv::service {

// Starts the program's parts in order, tells systemd it is ready, runs the tick loop until a stop
// is requested, tells systemd it is stopping and stops the parts in reverse order.
class ServiceHost {
 public:
  // The tick interval: TickLoop::kServiceInterval, unless the environment variable
  // TARV_TICK_INTERVAL_MS holds a positive number of milliseconds (tests and demos use it).
  static std::chrono::milliseconds TickIntervalFromEnvironment();

  // The service reads Conexion.ini and writes its status file in `program_folder`.
  ServiceHost(std::filesystem::path program_folder, std::chrono::milliseconds tick_interval);

  // Adds a part that starts, in the order added, before readiness is reported. `part` must outlive
  // Run.
  void Add(ProcessPart& part);

  // Runs until `stop` is requested and the tick in progress has ended, its current post
  // interrupted. Returns the program's exit status: 0 after a stop request, 1 when a part could not
  // start (no tick runs then).
  int Run(std::stop_token stop);

 private:
  std::filesystem::path program_folder_;
  std::chrono::milliseconds tick_interval_;
  std::vector<ProcessPart*> parts_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SERVICE_HOST_H_
