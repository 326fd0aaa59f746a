// Registering APITarvQorin with systemd: the "/INSTALL" and "UNINSTALL" switches.
#ifndef TARV_SERVICE_SERVICE_UNIT_H_
#define TARV_SERVICE_SERVICE_UNIT_H_

#include <filesystem>
#include <optional>
#include <string>

#include "platform/status/result.h"
#include "platform/status/status.h"
#include "service/install/opened_folder.h"
#include "service/install/service_accounts.h"
#include "service/systemd_manager.h"

namespace tarv::service {

// The unit API_TARV_QORIN.service for one installed program.
class ServiceUnit {
 public:
  // The service name, which is also the unit's name without ".service".
  static constexpr const char* kServiceName = "API_TARV_QORIN";

  // `manager` and `accounts` must outlive the unit; the service runs as `user`. `hook` sees each
  // entry of the program's folder between its check and its change (see OpenedFolder::Hook).
  ServiceUnit(SystemdManager& manager, ServiceAccounts& accounts, std::string user = kServiceUser,
              OpenedFolder::Hook hook = nullptr);

  // The unit text for the program at `program` (an absolute path), run as `user` and its group in
  // its own folder, started at boot after the network and the local Firebird server, reporting its
  // readiness (Type=notify), restarted after a failure, and files it creates readable by its user
  // and group alone (UMask=0027). It runs in a sandbox: without new privileges or capabilities,
  // with a /tmp of its own, the whole file system read-only but the program's folder, no home
  // folder (but its own folder, should it lie there), no devices, kernel settings, control groups,
  // clock, host name or other processes, IP and local sockets only, no namespaces, no realtime, no
  // memory both writable and executable, and the system calls of a service. A REST port below 1024
  // (`port`; 0 when there is none) gets the one capability that binds it; any other port a user
  // namespace of its own. Nothing when the path or the user cannot be carried by a unit unchanged
  // (CheckUnitName).
  static std::optional<std::string> Text(const std::filesystem::path& program,
                                         const std::string& user, int port);

  // Refuses a folder that cannot be the service's (CheckInstallFolder) or whose entries cannot be
  // handed over (CheckHandOver) before it changes anything; otherwise creates the service's user
  // when missing, hands it its part of the program's folder (HandOverFolder), writes the unit for
  // `program` and the port of its puerto.txt into the unit folder, reloads systemd, checks that
  // systemd loaded the unit with the program's path and folder as written, and enables it. A unit
  // that systemd did not load so gives way to the unit that was there before, or to none. A failure
  // carries the whole message to show, in Spanish (systemd not running, a refused folder or entry,
  // no user, an unwritable folder, a failing systemctl, a unit systemd did not load); its kind is
  // kFailed, or the kind of the FolderFailure that refused a folder or entry.
  Status Install(const std::filesystem::path& program);

  // Stops the service, disables the unit, removes its file (and a link `enable` left) and reloads
  // systemd. Fails as Install does, and when the unit folder holds no unit of the service: the
  // service is not installed.
  Status Uninstall();

 private:
  std::string UnitName() const;
  // systemd is not running: nothing can be `action`ed ("instalar", "desinstalar").
  Status NotRunning(const char* action);
  // Writes `text` as the unit's file. A failure says why, for after the caller's own words.
  Status WriteUnit(const std::string& text);
  // Removes the unit's file and the link of multi-user.target to it. A failure says why, for after
  // the caller's own words.
  Status RemoveUnit();
  // The text of the unit's file as it is now; nothing when there is none.
  Result<std::optional<std::string>> ReadUnit();
  // Whether systemd holds the unit loaded for `program` in `folder`; a failure says why not, for
  // after the caller's own words.
  Status LoadedAsWritten(const std::filesystem::path& program, const std::filesystem::path& folder);

  SystemdManager& manager_;
  ServiceAccounts& accounts_;
  const std::string user_;
  OpenedFolder::Hook hook_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SERVICE_UNIT_H_
