#include "service/install/install_folder.h"

#include <array>
#include <system_error>
#include <vector>

#include "platform/text/utf8.h"

namespace tarv::service {
namespace fs = std::filesystem;
namespace {

// Files of the service that it or its installer replace through a temporary file beside them.
constexpr std::array<std::string_view, 4> kOwnFiles = {"instalar.sh", "puerto.txt", "Conexion.ini",
                                                       "log_conexion.txt"};
// Folders the REST server serves the index page's pictures and the JavaScript client from.
constexpr std::array<std::string_view, 2> kOwnFolders = {"img", "js"};

// Folders of the operating system: neither they nor anything inside them.
constexpr std::array<std::string_view, 13> kSystemTrees = {
    "/bin",    "/boot", "/dev",  "/etc", "/lib",  "/lib32", "/lib64",
    "/libx32", "/proc", "/root", "/run", "/sbin", "/sys"};
// Also the whole of /usr, /usr/local included: programs installed by packages or by hand live
// there.
constexpr std::string_view kUsr = "/usr";
// Folders that hold the folders of many programs or people: never one of them itself.
constexpr std::array<std::string_view, 16> kSharedFolders = {
    "/",         "/home",      "/media",       "/mnt",       "/opt",     "/srv",
    "/var",      "/var/lib",   "/var/log",     "/var/cache", "/var/opt", "/var/spool",
    "/var/mail", "/var/local", "/var/backups", "/var/www"};
// The temporary folders the unit's PrivateTmp= replaces by the service's own.
constexpr std::array<std::string_view, 2> kPrivateTemporaryTrees = {"/tmp", "/var/tmp"};

constexpr std::string_view kExample = "/opt/ServidorQorin";

bool IsWithin(const std::string& path, std::string_view tree) {
  return path == tree ||
         (path.starts_with(tree) && path.size() > tree.size() && path[tree.size()] == '/');
}

template <std::size_t N>
bool IsWithinAny(const std::string& path, const std::array<std::string_view, N>& trees) {
  for (const std::string_view tree : trees) {
    if (IsWithin(path, tree)) return true;
  }
  return false;
}

bool IsControl(long code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// `text` with each control character and each byte that is no UTF-8 shown as "?", for a message.
std::string Printable(std::string_view text) {
  std::string shown;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const long code_point = utf8::Decode(text, pos);
    if (code_point < 0 || IsControl(code_point)) {
      shown += '?';
    } else {
      shown.append(text.substr(start, pos - start));
    }
  }
  return shown;
}

// What in `text` systemd or the scripts cannot carry unchanged; nothing when nothing.
std::optional<std::string_view> UnsafePart(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const long code_point = utf8::Decode(text, pos);
    if (code_point < 0) return "texto que no es UTF-8";
    if (IsControl(code_point)) return "un carácter de control (por ejemplo un salto de línea)";
    if (code_point == '"' || code_point == '\'') return "comillas";
    if (code_point == '\\') return "una barra invertida (\\)";
    if (code_point == '$') return "el signo $";
  }
  if (text.ends_with(' ')) return "un espacio al final";
  return std::nullopt;
}

OpenedFolder::Trust TrustOf(const std::optional<ServiceOwner>& service) {
  if (!service) return {};
  return {.earlier_owner = service->uid, .writing_group = service->gid};
}

// Refuses `folder` when it holds an entry that is not the service's own (naming the first), or when
// it cannot be read.
Status CheckOwnEntries(const OpenedFolder& folder, std::string_view program) {
  std::vector<std::string> names;
  if (Status listed = folder.Names(names); !listed.ok()) {
    // Describe makes a failure of the system a part of a sentence; here it is the whole one.
    const Status sentence(listed.kind(), listed.message() + ".");
    const FolderProblem* problem = listed.detail<FolderProblem>();
    return problem != nullptr ? sentence.WithDetail(*problem) : sentence;
  }
  for (const std::string& name : names) {
    if (IsOwnEntry(name, program)) continue;
    return Status::Refused(
        "La carpeta " + folder.path() +
        " contiene archivos que no son del servicio (por ejemplo \"" + name +
        "\"): el servicio se instala sólo en una carpeta nueva, vacía o que ya es suya. "
        "Elija otra carpeta, por ejemplo " +
        std::string(kExample) + ".");
  }
  return Status::OK();
}

// The checks that need no look at the disk, on the real path `real` of the folder named `named`.
Status CheckName(const std::string& named, const std::string& real) {
  if (Status name = CheckUnitName(real); !name.ok()) return name;
  if (IsWithinAny(real, kPrivateTemporaryTrees)) {
    return Status::Refused("La carpeta " + named +
                           " está dentro de /tmp o /var/tmp, que el servicio no ve (tiene "
                           "una carpeta temporal propia). Elija otra carpeta, por ejemplo " +
                           std::string(kExample) + ".");
  }
  bool shared = false;
  for (const std::string_view shared_folder : kSharedFolders)
    shared = shared || real == shared_folder;
  if (shared || IsWithinAny(real, kSystemTrees) || IsWithin(real, kUsr)) {
    return Status::Refused("La carpeta " + named +
                           " es una carpeta del sistema: el servicio necesita una carpeta "
                           "propia. Elija otra carpeta, por ejemplo " +
                           std::string(kExample) + ".");
  }
  return Status::OK();
}

}  // namespace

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

Status CheckUnitName(const fs::path& folder) {
  const std::string text = folder.string();
  const std::optional<std::string_view> unsafe = UnsafePart(text);
  if (!unsafe) return Status::OK();
  return Status::Refused("El nombre de la carpeta " + Printable(text) +
                         " no lo puede llevar el servicio: contiene " + std::string(*unsafe) +
                         ". Elija otra carpeta, por ejemplo " + std::string(kExample) + ".");
}

fs::path RealPath(const fs::path& folder) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) resolved = fs::absolute(folder, error).lexically_normal();
  if (!resolved.has_filename() && resolved != resolved.root_path())
    resolved = resolved.parent_path();
  return resolved;
}

Status CheckInstallFolder(const fs::path& folder, std::string_view program,
                          const std::optional<ServiceOwner>& service) {
  const fs::path real = RealPath(folder);
  if (Status name = CheckName(folder.string(), real.string()); !name.ok()) return name;
  OpenedFolder opened;
  const Status open = OpenedFolder::Open(real, TrustOf(service), false, nullptr, opened);
  if (open.ok()) return CheckOwnEntries(opened, program);
  const FolderProblem* problem = open.detail<FolderProblem>();
  if (problem == nullptr || problem->kind != FolderProblem::Kind::kMissing) return open;
  // A new folder is fine; the walk down to it has found the folder above it root's alone.
  if (problem->path == real.string()) return Status::OK();
  return FolderFailure({.kind = FolderProblem::Kind::kMissingParent, .path = real.string()});
}

Result<OpenedFolder> OpenInstallFolder(const fs::path& folder, std::string_view program,
                                       const std::optional<ServiceOwner>& service, bool create,
                                       OpenedFolder::Hook hook) {
  if (Status name = CheckName(folder.string(), folder.string()); !name.ok()) return name;
  OpenedFolder opened;
  if (Status open = OpenedFolder::Open(folder, TrustOf(service), create, std::move(hook), opened);
      !open.ok()) {
    return open;
  }
  if (Status entries = CheckOwnEntries(opened, program); !entries.ok()) return entries;
  return opened;
}

}  // namespace tarv::service
