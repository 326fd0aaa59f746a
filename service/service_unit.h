// Registering APITarvQorin with systemd: the "/INSTALL" and "UNINSTALL" switches.
#ifndef TARV_SERVICE_SERVICE_UNIT_H_
#define TARV_SERVICE_SERVICE_UNIT_H_

#include <filesystem>
#include <optional>
#include <string>

#include "service/service_accounts.h"
#include "service/systemd_manager.h"

namespace tarv::service {

// The unit API_TARV_QORIN.service for one installed program.
class ServiceUnit {
 public:
  // The service name, which is also the unit's name without ".service".
  static constexpr const char* kServiceName = "API_TARV_QORIN";

  // The system user the service runs as.
  static constexpr const char* kServiceUser = "api_tarv_qorin";

  // kServiceUser, unless the environment variable TARV_SERVICE_USER names another account (tests
  // and packaging use it).
  static std::string UserFromEnvironment();

  // `manager` and `accounts` must outlive the unit; the service runs as `user`.
  ServiceUnit(SystemdManager& manager, ServiceAccounts& accounts, std::string user = kServiceUser);

  // The unit text for the program at `program` (an absolute path), run as `user` in its own folder,
  // started at boot after the network and the local Firebird server, reporting its readiness
  // (Type=notify), restarted after a failure, without new privileges, with a /tmp of its own and the
  // whole file system read-only but the program's folder. A REST port below 1024 (`port`; 0 when there
  // is none) gets the one capability that binds it. Empty when the path cannot be written into a unit
  // (a control character or a backslash in it).
  static std::optional<std::string> Text(const std::filesystem::path& program, const std::string& user,
                                         int port);

  // Refuses a folder that cannot be the service's (InstallFolderRefusal) before it changes anything;
  // otherwise creates the service's user when missing, gives it the program's folder and the
  // service's own files there (Conexion.ini readable by it alone), writes the unit for `program` and
  // the port of its puerto.txt into the unit folder, then reloads systemd and enables the unit.
  // Returns an empty text on success, else the message to show (systemd not running, a refused
  // folder, no user, unwritable folder, failing systemctl).
  std::string Install(const std::filesystem::path& program);

  // Disables the unit, removes its file and reloads systemd. Same result as Install.
  std::string Uninstall();

 private:
  std::filesystem::path UnitPath();
  std::string NotRunningMessage(const char* action);

  SystemdManager& manager_;
  ServiceAccounts& accounts_;
  const std::string user_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SERVICE_UNIT_H_
