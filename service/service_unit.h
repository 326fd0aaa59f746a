// Registering APITarvQorin with systemd: the "/INSTALL" and "UNINSTALL" switches.
#ifndef TARV_SERVICE_SERVICE_UNIT_H_
#define TARV_SERVICE_SERVICE_UNIT_H_

#include <filesystem>
#include <optional>
#include <string>

#include "service/systemd_manager.h"

namespace tarv::service {

// The unit API_TARV_QORIN.service for one installed program.
class ServiceUnit {
 public:
  // The service name, which is also the unit's name without ".service".
  static constexpr const char* kServiceName = "API_TARV_QORIN";

  // `manager` must outlive the unit.
  explicit ServiceUnit(SystemdManager& manager);

  // The unit text for the program at `program` (an absolute path), run in its own folder, started at
  // boot, reporting its readiness (Type=notify). Empty when the path cannot be written into a unit
  // (a control character or a backslash in it).
  static std::optional<std::string> Text(const std::filesystem::path& program);

  // Writes the unit for `program` into the unit folder, then reloads systemd and enables the unit.
  // Returns an empty text on success, else the message to show (systemd not running, unwritable
  // folder, failing systemctl).
  std::string Install(const std::filesystem::path& program);

  // Disables the unit, removes its file and reloads systemd. Same result as Install.
  std::string Uninstall();

 private:
  std::filesystem::path UnitPath();
  std::string NotRunningMessage(const char* action);

  SystemdManager& manager_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SERVICE_UNIT_H_
