// Stopping the installed service before its program is replaced, and starting it once installed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/svcctl/service_manager.h"
#include "platform/svcctl/wait_clock.h"

namespace tarv::setup_wizard {

// Each operation asks the manager for the change and then waits for the service to get there: it
// looks at the service, and while it is not there yet sleeps for the wait hint the service reported
// and looks again. The wait ends early when a look fails, when the checkpoint falls below the one
// remembered from the look before (or, at the first look, below the request's own), which means the
// manager no longer works the service towards the new state, and in any case after kLongestWait, or
// after the first sleep that a stop request follows (the wizard is ending; systemd's wait hint is a
// quarter of a second). Neither operation shows a message; the caller reports a false result.
class ServiceControl {
 public:
  static constexpr std::chrono::seconds kLongestWait{90};

  // `manager` and `clock` must outlive the object.
  ServiceControl(svcctl::ServiceManager& manager, svcctl::WaitClock& clock,
                 std::stop_token stop = {});

  // Stops `service` and waits. True when its last known state is stopped; a service that was
  // stopped already counts, also when the manager refuses the request. Sets `existe_servicio` to 1
  // when the manager knows the service, whether or not it stopped, else to 0.
  bool ServiceStop(const std::string& service, int& existe_servicio);

  // Starts `service` and waits. True when its last known state is running. Only a stopped service
  // is started: one that runs already, or is on its way to a state, gives false without a request.
  bool ServiceStart(const std::string& service);

  // The program the manager runs for `service`, when it tells.
  std::optional<std::filesystem::path> InstalledProgram(const std::string& service);

 private:
  // Waits for `service` to reach `target` after a request accepted with `request_checkpoint`; the
  // last status read, or nothing when not even the first look succeeded.
  std::optional<svcctl::ServiceStatus> WaitFor(const std::string& service,
                                               svcctl::ServiceState target,
                                               std::uint32_t request_checkpoint);

  svcctl::ServiceManager& manager_;
  svcctl::WaitClock& clock_;
  std::stop_token stop_;
};

}  // namespace tarv::setup_wizard
