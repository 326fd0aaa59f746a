#include "service/service_unit.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "common/port_file.h"
#include "service/install_folder.h"

namespace tarv::service {
namespace {

// A control character would end a unit line early, and a backslash at the end of a line would join the
// next one to it; neither can be written into a unit safely.
bool HasUnsafeCharacter(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '\\') return true;
  }
  return false;
}

// A path in a unit setting: "%" starts a specifier, so it is doubled.
// (A path in a list setting is quoted as well: see QuotedPath.)
std::string EscapeSpecifiers(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '%') out += c;
    out += c;
  }
  return out;
}

// The program of ExecStart as one quoted word, so blanks in the path stay inside it; "$" would start a
// variable there, so it is doubled too.
std::string QuotedCommand(const std::string& path) {
  std::string out = "\"";
  for (const char c : EscapeSpecifiers(path)) {
    if (c == '"') out += '\\';
    if (c == '$') out += c;
    out += c;
  }
  return out + "\"";
}

// A path as one word of a list setting (blanks separate the words there): quoted, with a quote
// escaped and "%" doubled.
std::string QuotedPath(const std::string& path) {
  std::string out = "\"";
  for (const char c : EscapeSpecifiers(path)) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Replaces `path` with `text` through a temporary file, so a reader never sees half a unit.
std::string WriteAtomically(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return "no se pudo escribir " + temporary.string();
  }
  std::error_code error;
  std::filesystem::permissions(temporary, std::filesystem::perms(0644), error);
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return "no se pudo escribir " + path.string();
  }
  return "";
}

// Ports below this one are bound only with CAP_NET_BIND_SERVICE.
constexpr int kFirstUnprivilegedPort = 1024;

// The port the REST server of the program in `folder` listens on, 0 when its puerto.txt names none.
int PortOf(const std::filesystem::path& folder) {
  const port_file::PortFileResult result = port_file::ReadPortFile(folder.string());
  return result.outcome == port_file::PortFileResult::Outcome::kPort ? result.port : 0;
}

}  // namespace

std::string ServiceUnit::UserFromEnvironment() {
  const char* user = std::getenv("TARV_SERVICE_USER");
  return user != nullptr && *user != '\0' ? user : kServiceUser;
}

ServiceUnit::ServiceUnit(SystemdManager& manager, ServiceAccounts& accounts, std::string user)
    : manager_(manager), accounts_(accounts), user_(std::move(user)) {}

std::optional<std::string> ServiceUnit::Text(const std::filesystem::path& program, const std::string& user,
                                             int port) {
  const std::string path = program.string();
  const std::string folder = program.parent_path().string();
  if (HasUnsafeCharacter(path) || HasUnsafeCharacter(user)) return std::nullopt;
  return std::string("[Unit]\n") +
         "Description=" + kServiceName + "\n"
         "Wants=network-online.target\n"
         "After=network-online.target\n"
         // Orders only when the local server's unit exists: the first ticks after a boot then find it
         // running instead of opening the company database with the embedded engine.
         "After=firebird3.0.service\n"
         "\n"
         "[Service]\n"
         "Type=notify\n"
         "ExecStart=" + QuotedCommand(path) + "\n"
         "WorkingDirectory=" + EscapeSpecifiers(folder) + "\n"
         "User=" + EscapeSpecifiers(user) + "\n"
         "Group=" + EscapeSpecifiers(user) + "\n"
         "Restart=on-failure\n"
         "RestartSec=5\n"
         "NoNewPrivileges=yes\n"
         "PrivateTmp=yes\n"
         "ProtectSystem=strict\n"
         "ReadWritePaths=" + QuotedPath(folder) + "\n" +
         (port > 0 && port < kFirstUnprivilegedPort
              ? "AmbientCapabilities=CAP_NET_BIND_SERVICE\nCapabilityBoundingSet=CAP_NET_BIND_SERVICE\n"
              : "") +
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

std::filesystem::path ServiceUnit::UnitPath() {
  return manager_.UnitFolder() / (std::string(kServiceName) + ".service");
}

std::string ServiceUnit::NotRunningMessage(const char* action) {
  return std::string("No se puede ") + action + " el servicio " + kServiceName +
         ": systemd no está en ejecución en este equipo.";
}

std::string ServiceUnit::Install(const std::filesystem::path& program) {
  if (!manager_.IsRunning()) return NotRunningMessage("instalar");
  const std::filesystem::path folder = program.parent_path();
  const std::optional<std::string> text = Text(program, user_, PortOf(folder));
  if (!text) return "No se puede instalar el servicio: la ruta del programa contiene caracteres no admitidos.";
  if (std::string refusal = InstallFolderRefusal(folder, program.filename().string()); !refusal.empty()) {
    return "No se puede instalar el servicio: " + refusal;
  }
  std::string account_error;
  if (!accounts_.EnsureSystemUser(user_, folder, account_error) ||
      !accounts_.HandOver(program, user_, account_error)) {
    return "No se puede instalar el servicio: " + account_error;
  }
  if (std::string error = WriteAtomically(UnitPath(), *text); !error.empty()) {
    return "No se puede instalar el servicio: " + error;
  }
  const std::string unit = std::string(kServiceName) + ".service";
  std::string error;
  if (!manager_.Systemctl({"daemon-reload"}, error) || !manager_.Systemctl({"enable", unit}, error)) {
    return "No se puede instalar el servicio: " + error;
  }
  return "";
}

std::string ServiceUnit::Uninstall() {
  if (!manager_.IsRunning()) return NotRunningMessage("desinstalar");
  const std::string unit = std::string(kServiceName) + ".service";
  std::string error;
  if (!manager_.Systemctl({"disable", unit}, error)) return "No se puede desinstalar el servicio: " + error;
  std::error_code removed;
  std::filesystem::remove(UnitPath(), removed);
  if (removed) return "No se puede desinstalar el servicio: no se pudo borrar " + UnitPath().string();
  if (!manager_.Systemctl({"daemon-reload"}, error)) return "No se puede desinstalar el servicio: " + error;
  return "";
}

}  // namespace tarv::service
