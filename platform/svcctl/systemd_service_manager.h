// The service manager of this machine: systemd, reached over its D-Bus interface.
#pragma once

#include <chrono>
#include <memory>

#include "platform/svcctl/service_manager.h"

struct sd_bus;

namespace tarv::svcctl {

// A service "NAME" is the unit "NAME.service" of systemd's system instance. The bus is the system
// bus, or the one that DBUS_SYSTEM_BUS_ADDRESS names; it is opened on first use, and again when it
// could not be opened or was lost. Where no systemd answers, no service exists and every request is
// refused.
//
// How systemd's answers read as the status of a service:
//   - it exists when its LoadState is anything but "not-found";
//   - the state follows ActiveState: "active" and "reloading" are running, "inactive" and "failed"
//     are stopped, "activating" is start pending, "deactivating" is stop pending; any other value
//     cannot be read;
//   - the checkpoint is the id of the job systemd holds for the unit, 0 when it holds none. Job ids
//     only grow, so the checkpoint holds or rises while a stop or start job (or one that replaced
//     it) runs, and falls back to 0 when the job ends, reached or not. RequestStop and RequestStart
//     return the id of the job they queue, so a job that ends before the first look reads as a fall
//     too;
//   - systemd gives no estimate of the time left, so the wait hint is a fixed poll interval;
//   - the installed program is the path of the first command of the unit's ExecStart.
//
// One object is used by one thread at a time.
class SystemdServiceManager : public ServiceManager {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{250};

  SystemdServiceManager();
  ~SystemdServiceManager() override;
  SystemdServiceManager(const SystemdServiceManager&) = delete;
  SystemdServiceManager& operator=(const SystemdServiceManager&) = delete;

  bool Exists(const std::string& service) override;
  std::optional<std::uint32_t> RequestStop(const std::string& service) override;
  std::optional<std::uint32_t> RequestStart(const std::string& service) override;
  std::optional<ServiceStatus> Query(const std::string& service) override;
  std::optional<std::string> InstalledProgram(const std::string& service) override;

 private:
  struct BusClose {
    void operator()(sd_bus* bus) const;
  };

  // The open bus, or nullptr when it cannot be opened.
  sd_bus* Bus();
  // The object path of the unit of `service`, loaded if systemd had not loaded it yet.
  std::optional<std::string> UnitPath(const std::string& service);
  // Runs the manager's StopUnit or StartUnit; the queued job's id.
  std::optional<std::uint32_t> QueueJob(const char* method, const std::string& service);

  std::unique_ptr<sd_bus, BusClose> bus_;
};

}  // namespace tarv::svcctl
