// The service manager that runs APITarvQorin: systemd, reached through systemctl.
#ifndef TARV_SERVICE_SYSTEMD_MANAGER_H_
#define TARV_SERVICE_SYSTEMD_MANAGER_H_

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/status/result.h"
#include "platform/status/status.h"

namespace tarv::service {

// What the unit installer needs of systemd. The real one runs systemctl; tests stand in for it.
class SystemdManager {
 public:
  virtual ~SystemdManager() = default;

  // True when systemd manages this machine, so that units can be installed.
  virtual bool IsRunning() = 0;

  // The folder that holds the units installed by the administrator.
  virtual std::filesystem::path UnitFolder() = 0;

  // Runs systemctl with `arguments`. A failure (kind kFailed) says in its message why, in Spanish,
  // as the installer shows it.
  virtual Status Systemctl(const std::vector<std::string>& arguments) = 0;

  // The values of `properties` of the unit `unit` as systemd holds it now ("systemctl show"), by
  // property name; when systemctl fails, its failure as Systemctl gives it.
  virtual Result<std::map<std::string, std::string>> UnitProperties(
      const std::string& unit, const std::vector<std::string>& properties) = 0;
};

// The real manager. Each run of systemctl gets `time_limit` to end. The environment may point it
// elsewhere, for tests and packaging:
//   TARV_SYSTEMCTL the systemctl program to run (default "systemctl"); when set, that program
//   stands in
//                    for systemd entirely, also for the question whether systemd runs;
//   TARV_UNIT_DIR    the unit folder (default "/etc/systemd/system").
class SystemctlManager : public SystemdManager {
 public:
  static constexpr std::chrono::seconds kSystemctlLimit{30};

  explicit SystemctlManager(std::chrono::milliseconds time_limit = kSystemctlLimit);

  bool IsRunning() override;
  std::filesystem::path UnitFolder() override;
  Status Systemctl(const std::vector<std::string>& arguments) override;
  Result<std::map<std::string, std::string>> UnitProperties(
      const std::string& unit, const std::vector<std::string>& properties) override;

 private:
  // Runs systemctl: what it wrote when it succeeded, else its failure as Systemctl gives it.
  Result<std::string> Run(const std::vector<std::string>& arguments);

  std::string systemctl_;
  bool systemctl_overridden_;
  std::filesystem::path unit_folder_;
  std::chrono::milliseconds time_limit_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SYSTEMD_MANAGER_H_
