#include "service/systemd_manager.h"

#include <systemd/sd-daemon.h>

#include <cstdlib>

#include "service/run_program.h"

namespace tarv::service {
namespace {

std::string EnvironmentOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

SystemctlManager::SystemctlManager()
    : systemctl_(EnvironmentOr("TARV_SYSTEMCTL", "systemctl")),
      systemctl_overridden_(std::getenv("TARV_SYSTEMCTL") != nullptr),
      unit_folder_(EnvironmentOr("TARV_UNIT_DIR", "/etc/systemd/system")) {}

bool SystemctlManager::IsRunning() { return systemctl_overridden_ || sd_booted() > 0; }

std::filesystem::path SystemctlManager::UnitFolder() { return unit_folder_; }

bool SystemctlManager::Systemctl(const std::vector<std::string>& arguments, std::string& error) {
  return RunProgram(systemctl_, arguments, error);
}

}  // namespace tarv::service
