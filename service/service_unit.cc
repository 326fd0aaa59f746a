#include "service/service_unit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

#include "common/port_file.h"
#include "service/install/install_folder.h"

namespace tarv::service {
namespace {

constexpr std::string_view kCannotInstall = "No se puede instalar el servicio: ";
constexpr std::string_view kCannotUninstall = "No se puede desinstalar el servicio: ";
constexpr mode_t kUnitMode = 0644;
// The folder of the links that `systemctl enable` makes for the unit's WantedBy=.
constexpr const char* kWantsFolder = "multi-user.target.wants";
// More than any unit this installer writes.
constexpr std::size_t kUnitLimit = 64 * 1024;

// A control character would end a unit line early, and a backslash at the end of a line would join
// the next one to it; neither can be written into a unit safely.
bool HasUnsafeCharacter(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '\\') return true;
  }
  return false;
}

// A path in a unit setting: "%" starts a specifier, so it is doubled. (The paths written hold no
// quote, "$" or backslash: CheckUnitName.)
std::string EscapeSpecifiers(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '%') out += c;
    out += c;
  }
  return out;
}

// A path as one word of a command line or a list setting, where blanks separate the words.
std::string Quoted(const std::string& path) { return "\"" + EscapeSpecifiers(path) + "\""; }

// Ports below this one are bound only with CAP_NET_BIND_SERVICE.
constexpr int kFirstUnprivilegedPort = 1024;
// The folder of the users' home folders, which the unit hides from the service.
constexpr std::string_view kHomes = "/home";

// The port the REST server of the program in `folder` listens on, 0 when its puerto.txt names none.
int PortOf(const OpenedFolder& folder) {
  const port_file::PortFileResult result = port_file::ReadPortFileAt(folder.fd(), folder.path());
  return result.outcome == port_file::PortFileResult::Outcome::kPort ? result.port : 0;
}

}  // namespace

ServiceUnit::ServiceUnit(SystemdManager& manager, ServiceAccounts& accounts, std::string user,
                         OpenedFolder::Hook hook)
    : manager_(manager), accounts_(accounts), user_(std::move(user)), hook_(std::move(hook)) {}

std::optional<std::string> ServiceUnit::Text(const std::filesystem::path& program,
                                             const std::string& user, int port) {
  const std::string path = program.string();
  const std::string folder = program.parent_path().string();
  if (!CheckUnitName(path).ok() || !CheckUnitName(folder).ok() || HasUnsafeCharacter(user)) {
    return std::nullopt;
  }
  const bool privileged_port = port > 0 && port < kFirstUnprivilegedPort;
  // The home folders are hidden from the service, but for its own folder when it lies among them.
  const bool in_home = folder.starts_with(std::string(kHomes) + "/");
  return std::string("[Unit]\n") + "Description=" + kServiceName +
         "\n"
         "Wants=network-online.target\n"
         "After=network-online.target\n"
         // Orders only when the local server's unit exists: the first ticks after a boot then find
         // it running instead of opening the company database with the embedded engine.
         "After=firebird3.0.service\n"
         "\n"
         "[Service]\n"
         "Type=notify\n"
         "ExecStart=" +
         Quoted(path) +
         "\n"
         "WorkingDirectory=" +
         EscapeSpecifiers(folder) +
         "\n"
         "User=" +
         EscapeSpecifiers(user) +
         "\n"
         "Group=" +
         EscapeSpecifiers(user) +
         "\n"
         // Logs and traces hold customer data: readable by the service's user and group alone.
         "UMask=0027\n"
         "Restart=on-failure\n"
         "RestartSec=5\n"
         // The sandbox: the service writes its own folder and nothing else, sees no home folder,
         // device, kernel setting or other process, and speaks only IP (to Firebird, the platform
         // and its callers) and local sockets (to systemd); see the README.
         "NoNewPrivileges=yes\n"
         "PrivateTmp=yes\n"
         "PrivateDevices=yes\n"
         "ProtectSystem=strict\n"
         "ReadWritePaths=" +
         Quoted(folder) + "\n" +
         (in_home ? "ProtectHome=tmpfs\nBindPaths=" + Quoted(folder) + "\n" : "ProtectHome=yes\n") +
         "ProtectKernelTunables=yes\n"
         "ProtectKernelModules=yes\n"
         "ProtectKernelLogs=yes\n"
         "ProtectControlGroups=yes\n"
         "ProtectClock=yes\n"
         "ProtectHostname=yes\n"
         "ProtectProc=invisible\n"
         "ProcSubset=pid\n"
         "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6\n"
         "RestrictNamespaces=yes\n"
         "RestrictRealtime=yes\n"
         "RestrictSUIDSGID=yes\n"
         "LockPersonality=yes\n"
         "MemoryDenyWriteExecute=yes\n"
         "RemoveIPC=yes\n"
         "SystemCallArchitectures=native\n"
         "SystemCallFilter=@system-service\n"
         "SystemCallFilter=~@privileged @resources\n"
         "SystemCallErrorNumber=EPERM\n" +
         // No capability at all, unless puerto.txt names a port below 1024: then only the one that
         // binds it, which a user namespace of its own would take away again.
         (privileged_port ? "CapabilityBoundingSet=CAP_NET_BIND_SERVICE\n"
                            "AmbientCapabilities=CAP_NET_BIND_SERVICE\n"
                          : "CapabilityBoundingSet=\n"
                            "PrivateUsers=yes\n") +
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

std::string ServiceUnit::UnitName() const { return std::string(kServiceName) + ".service"; }

Status ServiceUnit::NotRunning(const char* action) {
  return Status::Failed(std::string("No se puede ") + action + " el servicio " + kServiceName +
                        ": systemd no está en ejecución en este equipo.");
}

Status ServiceUnit::WriteUnit(const std::string& text) {
  OpenedFolder units;
  if (Status open = OpenedFolder::OpenAsConfigured(manager_.UnitFolder(), units); !open.ok())
    return open;
  return units.Replace(UnitName(), kUnitMode,
                       [&](int fd) { return WriteAll(fd, text, units.PathOf(UnitName())); });
}

Result<std::optional<std::string>> ServiceUnit::ReadUnit() {
  OpenedFolder units;
  if (Status open = OpenedFolder::OpenAsConfigured(manager_.UnitFolder(), units); !open.ok())
    return open;
  OpenedFile file;
  if (Status opened = units.OpenFile(UnitName(), file); !opened.ok()) {
    if (IsFolderProblem(opened, FolderProblem::Kind::kMissing)) return std::optional<std::string>();
    return opened;
  }
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(file.fd.get(), buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || text.size() + static_cast<std::size_t>(got) > kUnitLimit) {
      return FolderFailure({.kind = FolderProblem::Kind::kSystem,
                            .path = file.path,
                            .action = FolderProblem::Action::kRead,
                            .error = got < 0 ? errno : EFBIG});
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return std::optional<std::string>(std::move(text));
}

Status ServiceUnit::RemoveUnit() {
  OpenedFolder units;
  if (Status open = OpenedFolder::OpenAsConfigured(manager_.UnitFolder(), units); !open.ok())
    return open;
  if (unlinkat(units.fd(), UnitName().c_str(), 0) != 0 && errno != ENOENT) {
    return FolderFailure({.kind = FolderProblem::Kind::kSystem,
                          .path = units.PathOf(UnitName()),
                          .action = FolderProblem::Action::kRemove,
                          .error = errno});
  }
  // The link `enable` made would be left pointing at nothing.
  OpenedFolder wants;
  if (Status opened = units.OpenFolder(kWantsFolder, false, wants); !opened.ok()) {
    return IsFolderProblem(opened, FolderProblem::Kind::kMissing) ? Status::OK() : opened;
  }
  if (unlinkat(wants.fd(), UnitName().c_str(), 0) != 0 && errno != ENOENT) {
    return FolderFailure({.kind = FolderProblem::Kind::kSystem,
                          .path = wants.PathOf(UnitName()),
                          .action = FolderProblem::Action::kRemove,
                          .error = errno});
  }
  return Status::OK();
}

Status ServiceUnit::LoadedAsWritten(const std::filesystem::path& program,
                                    const std::filesystem::path& folder) {
  const Result<std::map<std::string, std::string>> values =
      manager_.UnitProperties(UnitName(), {"LoadState", "WorkingDirectory", "ExecStart"});
  if (!values.ok()) return values.status();
  const auto value = [&](const char* property) {
    const auto found = values->find(property);
    return found == values->end() ? std::string() : found->second;
  };
  if (value("LoadState") != "loaded") {
    return Status::Failed("systemd no pudo cargar la unidad " + UnitName() +
                          " (LoadState=" + value("LoadState") + "); \"systemctl status " +
                          UnitName() + "\" dice por qué.");
  }
  // systemd shows the command as "{ path=PROGRAM ; argv[]=... }".
  if (value("WorkingDirectory") != folder.string() ||
      !value("ExecStart").starts_with("{ path=" + program.string() + " ;")) {
    return Status::Failed("systemd leyó la unidad " + UnitName() +
                          " con otra ruta que la del programa " + program.string() +
                          " (carpeta \"" + value("WorkingDirectory") + "\").");
  }
  return Status::OK();
}

Status ServiceUnit::Install(const std::filesystem::path& program) {
  if (!manager_.IsRunning()) return NotRunning("instalar");
  const std::filesystem::path folder = RealPath(program.parent_path());
  const std::filesystem::path installed = folder / program.filename();
  const std::string name = installed.filename().string();
  // Everything is checked before anything changes: a refusal leaves the folder, the unit and the
  // service as they were.
  const std::optional<ServiceOwner> earlier = accounts_.LookUp(user_);
  if (Status usable = CheckInstallFolder(folder, name, earlier); !usable.ok()) {
    return usable.WithPrefix(kCannotInstall);
  }
  Result<OpenedFolder> opened = OpenInstallFolder(folder, name, earlier, false, hook_);
  if (!opened.ok()) return opened.status().WithPrefix(kCannotInstall);
  if (Status entries = CheckHandOver(*opened, name); !entries.ok())
    return entries.WithPrefix(kCannotInstall);
  const Result<std::optional<std::string>> previous = ReadUnit();
  if (!previous.ok()) return previous.status().WithPrefix(kCannotInstall);

  if (Status user = accounts_.EnsureSystemUser(user_, folder); !user.ok())
    return user.WithPrefix(kCannotInstall);
  const std::optional<ServiceOwner> owner = accounts_.LookUp(user_);
  if (!owner) return Status::Failed(std::string(kCannotInstall) + "no existe el usuario " + user_);
  if (Status handed = HandOverFolder(*opened, name, *owner); !handed.ok())
    return handed.WithPrefix(kCannotInstall);
  const std::optional<std::string> text = Text(installed, user_, PortOf(*opened));
  if (!text) {
    return Status::Failed(std::string(kCannotInstall) + "el usuario " + user_ +
                          " no se puede escribir en una unidad.");
  }
  if (Status written = WriteUnit(*text); !written.ok()) return written.WithPrefix(kCannotInstall);
  if (Status reload = manager_.Systemctl({"daemon-reload"}); !reload.ok())
    return reload.WithPrefix(kCannotInstall);
  if (Status loaded = LoadedAsWritten(installed, folder); !loaded.ok()) {
    // A unit systemd reads otherwise would run something else, from somewhere else: the unit that
    // was there comes back, or none. What went wrong is told; a failure of this putting back would
    // only hide it.
    static_cast<void>(*previous ? WriteUnit(**previous) : RemoveUnit());
    static_cast<void>(manager_.Systemctl({"daemon-reload"}));
    return loaded.WithPrefix(kCannotInstall);
  }
  if (Status enable = manager_.Systemctl({"enable", UnitName()}); !enable.ok()) {
    return enable.WithPrefix(kCannotInstall);
  }
  return Status::OK();
}

Status ServiceUnit::Uninstall() {
  if (!manager_.IsRunning()) return NotRunning("desinstalar");
  const Result<std::optional<std::string>> unit = ReadUnit();
  if (!unit.ok()) return unit.status().WithPrefix(kCannotUninstall);
  if (!*unit) {
    return Status::Failed(std::string(kCannotUninstall) + "el servicio " + kServiceName +
                          " no está instalado.");
  }
  // A service left running would go on answering without a unit that systemd knows.
  if (Status stop = manager_.Systemctl({"stop", UnitName()}); !stop.ok())
    return stop.WithPrefix(kCannotUninstall);
  if (Status disable = manager_.Systemctl({"disable", UnitName()}); !disable.ok()) {
    return disable.WithPrefix(kCannotUninstall);
  }
  if (Status removed = RemoveUnit(); !removed.ok()) return removed.WithPrefix(kCannotUninstall);
  if (Status reload = manager_.Systemctl({"daemon-reload"}); !reload.ok())
    return reload.WithPrefix(kCannotUninstall);
  return Status::OK();
}

}  // namespace tarv::service
