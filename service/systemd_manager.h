// The service manager that runs APITarvQorin: systemd, reached through systemctl.
#ifndef TARV_SERVICE_SYSTEMD_MANAGER_H_
#define TARV_SERVICE_SYSTEMD_MANAGER_H_

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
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

  // The values of `properties` of the unit `unit` as systemd holds it now ("systemctl show"), by
  // property name; nothing, with `error` set, when systemctl fails.
  virtual std::optional<std::map<std::string, std::string>> UnitProperties(
      const std::string& unit, const std::vector<std::string>& properties, std::string& error) = 0;
};

// The real manager. Each run of systemctl gets `time_limit` to end. The environment may point it
// elsewhere, for tests and packaging:
//   TARV_SYSTEMCTL   the systemctl program to run (default "systemctl"); when set, that program stands in
//                    for systemd entirely, also for the question whether systemd runs;
//   TARV_UNIT_DIR    the unit folder (default "/etc/systemd/system").
class SystemctlManager : public SystemdManager {
 public:
  static constexpr std::chrono::seconds kSystemctlLimit{30};

  explicit SystemctlManager(std::chrono::milliseconds time_limit = kSystemctlLimit);

  bool IsRunning() override;
  std::filesystem::path UnitFolder() override;
  bool Systemctl(const std::vector<std::string>& arguments, std::string& error) override;
  std::optional<std::map<std::string, std::string>> UnitProperties(const std::string& unit,
                                                                   const std::vector<std::string>& properties,
                                                                   std::string& error) override;

 private:
  // Runs systemctl; true when it succeeded, with what it wrote in `output`.
  bool Run(const std::vector<std::string>& arguments, std::string& output, std::string& error);

  std::string systemctl_;
  bool systemctl_overridden_;
  std::filesystem::path unit_folder_;
  std::chrono::milliseconds time_limit_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SYSTEMD_MANAGER_H_
