#include "service/systemd_manager.h"

#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-daemon.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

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
  // The program runs directly, without a shell, so no argument is ever interpreted.
  std::vector<char*> argv;
  argv.push_back(systemctl_.data());
  std::vector<std::string> copies(arguments);
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, systemctl_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    error = "no se pudo ejecutar " + systemctl_ + ": " + std::strerror(spawned);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "no se pudo esperar a " + systemctl_ + ": " + std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = systemctl_ + " terminó con error (" +
          (WIFEXITED(status) ? "código " + std::to_string(WEXITSTATUS(status)) : std::string("señal")) + ")";
  return false;
}

}  // namespace tarv::service
