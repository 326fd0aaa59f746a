#include "service/install_folder.h"

#include <array>
#include <system_error>

#include "platform/ini/failure_reason.h"

namespace tarv::service {
namespace fs = std::filesystem;
namespace {

// Files of the service that it or its installer replace through a temporary file beside them.
constexpr std::array<std::string_view, 4> kOwnFiles = {"instalar.sh", "puerto.txt", "Conexion.ini",
                                                       "log_conexion.txt"};
// Folders the REST server serves the index page's pictures and the JavaScript client from.
constexpr std::array<std::string_view, 2> kOwnFolders = {"img", "js"};

// Folders of the operating system: neither they nor anything inside them.
constexpr std::array<std::string_view, 13> kSystemTrees = {"/bin",   "/boot",  "/dev",  "/etc", "/lib",
                                                           "/lib32", "/lib64", "/libx32", "/proc", "/root",
                                                           "/run",   "/sbin",  "/sys"};
// Also the whole of /usr, /usr/local included: programs installed by packages or by hand live there.
constexpr std::string_view kUsr = "/usr";
// Folders that hold the folders of many programs or people: never one of them itself.
constexpr std::array<std::string_view, 16> kSharedFolders = {
    "/",        "/home",      "/media",   "/mnt",       "/opt",      "/srv",      "/var",      "/var/lib",
    "/var/log", "/var/cache", "/var/opt", "/var/spool", "/var/mail", "/var/local", "/var/backups", "/var/www"};
// The temporary folders the unit's PrivateTmp= replaces by the service's own.
constexpr std::array<std::string_view, 2> kPrivateTemporaryTrees = {"/tmp", "/var/tmp"};

constexpr std::string_view kExample = "/opt/ServidorQorin";

bool IsWithin(const std::string& path, std::string_view tree) {
  return path == tree || (path.starts_with(tree) && path.size() > tree.size() && path[tree.size()] == '/');
}

template <std::size_t N>
bool IsWithinAny(const std::string& path, const std::array<std::string_view, N>& trees) {
  for (const std::string_view tree : trees) {
    if (IsWithin(path, tree)) return true;
  }
  return false;
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// `folder` as the machine finds it: absolute, links resolved as far as the path exists, without "."
// and ".." parts and without a trailing separator.
fs::path Resolved(const fs::path& folder) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) resolved = fs::absolute(folder, error).lexically_normal();
  if (!resolved.has_filename() && resolved != resolved.root_path()) resolved = resolved.parent_path();
  return resolved;
}

// The first entry of `folder` that is not the service's own, or why the folder cannot be read.
std::string ForeignEntryRefusal(const fs::path& folder, std::string_view program) {
  std::error_code error;
  fs::directory_iterator entry(folder, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (IsOwnEntry(name, program)) continue;
    return "La carpeta " + folder.string() + " contiene archivos que no son del servicio (por ejemplo \"" + name +
           "\"): el servicio se instala sólo en una carpeta nueva, vacía o que ya es suya. Elija otra carpeta, "
           "por ejemplo " + std::string(kExample) + ".";
  }
  if (error) return "No se puede leer la carpeta " + folder.string() + ": " + ini::FailureReason(error) + ".";
  return "";
}

}  // namespace

bool IsLeftoverOf(std::string_view name, std::string_view file) {
  if (!name.starts_with(file)) return false;
  name.remove_prefix(file.size());
  if (!name.starts_with(".tmp.")) return false;
  name.remove_prefix(5);
  const std::size_t dot = name.find('.');
  return dot != std::string_view::npos && IsDigits(name.substr(0, dot)) && IsDigits(name.substr(dot + 1));
}

bool IsOwnEntry(std::string_view name, std::string_view program) {
  if (name == program || IsLeftoverOf(name, program)) return true;
  for (const std::string_view file : kOwnFiles) {
    if (name == file || IsLeftoverOf(name, file)) return true;
  }
  for (const std::string_view own_folder : kOwnFolders) {
    if (name == own_folder) return true;
  }
  return name.starts_with("Log_") && name.ends_with(".txt");
}

std::string InstallFolderRefusal(const fs::path& folder, std::string_view program) {
  const std::string named = folder.string();
  const std::string resolved = Resolved(folder).string();
  if (IsWithinAny(resolved, kPrivateTemporaryTrees)) {
    return "La carpeta " + named + " está dentro de /tmp o /var/tmp, que el servicio no ve (tiene una carpeta "
           "temporal propia). Elija otra carpeta, por ejemplo " + std::string(kExample) + ".";
  }
  bool shared = false;
  for (const std::string_view shared_folder : kSharedFolders) shared = shared || resolved == shared_folder;
  if (shared || IsWithinAny(resolved, kSystemTrees) || IsWithin(resolved, kUsr)) {
    return "La carpeta " + named + " es una carpeta del sistema: el servicio necesita una carpeta propia. Elija "
           "otra carpeta, por ejemplo " + std::string(kExample) + ".";
  }
  std::error_code error;
  const fs::file_status status = fs::status(resolved, error);
  if (status.type() == fs::file_type::not_found) {
    const fs::path parent = fs::path(resolved).parent_path();
    if (fs::is_directory(parent, error)) return "";
    return "La carpeta " + named + " no se puede crear: no existe la carpeta " + parent.string() +
           " que la contiene. Créela o elija otra carpeta.";
  }
  if (error) return "No se puede leer la carpeta " + named + ": " + ini::FailureReason(error) + ".";
  if (status.type() != fs::file_type::directory) {
    return "La ruta " + named + " no es una carpeta. Elija otra carpeta, por ejemplo " + std::string(kExample) + ".";
  }
  return ForeignEntryRefusal(folder, program);
}

}  // namespace tarv::service
