// The service manager of this machine, as the installation wizard stops and starts its service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/svcctl/service_status.h"

namespace tarv::svcctl {

// The real manager is systemd (SystemdServiceManager); tests stand in for it. A service is named as
// the manager knows it ("API_TARV_QORIN"). No operation raises or reports a message: a failure is a
// value the caller weighs.
class ServiceManager {
 public:
  virtual ~ServiceManager() = default;

  // True when the manager knows `service`, running or not.
  virtual bool Exists(const std::string& service) = 0;

  // Asks the manager to stop `service`. Returns the checkpoint of the accepted request (the
  // progress the wait starts from), or nothing when the manager refuses it.
  virtual std::optional<std::uint32_t> RequestStop(const std::string& service) = 0;

  // Asks the manager to start `service`; as RequestStop.
  virtual std::optional<std::uint32_t> RequestStart(const std::string& service) = 0;

  // The status of `service` now, or nothing when it cannot be read.
  virtual std::optional<ServiceStatus> Query(const std::string& service) = 0;

  // The path of the program the manager starts for `service`, or nothing when it knows none or
  // cannot tell.
  virtual std::optional<std::string> InstalledProgram(const std::string& service) = 0;
};

}  // namespace tarv::svcctl
