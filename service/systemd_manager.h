// The service manager that runs APITarvQorin: systemd, reached through systemctl.
#ifndef TARV_SERVICE_SYSTEMD_MANAGER_H_
#define TARV_SERVICE_SYSTEMD_MANAGER_H_

#include <filesystem>
#include <string>
#include <vector>

namespace tarv::service {

// What the unit installer needs of systemd. The real one runs systemctl; tests stand in for it.
class SystemdManager {
 public:
  virtual ~SystemdManager() = default;

  // True when systemd manages this machine, so that units can be installed.
  virtual bool IsRunning() = 0;

  // The folder that holds the units installed by the administrator.
  virtual std::filesystem::path UnitFolder() = 0;

  // Runs systemctl with `arguments`; true when it succeeded. On failure `error` tells why.
  virtual bool Systemctl(const std::vector<std::string>& arguments, std::string& error) = 0;
};

// The real manager. The environment may point it elsewhere, for tests and packaging:
//   TARV_SYSTEMCTL   the systemctl program to run (default "systemctl"); when set, that program stands in
//                    for systemd entirely, also for the question whether systemd runs;
//   TARV_UNIT_DIR    the unit folder (default "/etc/systemd/system").
class SystemctlManager : public SystemdManager {
 public:
  SystemctlManager();

  bool IsRunning() override;
  std::filesystem::path UnitFolder() override;
  bool Systemctl(const std::vector<std::string>& arguments, std::string& error) override;

 private:
  std::string systemctl_;
  bool systemctl_overridden_;
  std::filesystem::path unit_folder_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SYSTEMD_MANAGER_H_
