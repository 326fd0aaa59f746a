/*
 * Opens folders and files so that nobody but root, or a trusted earlier owner, can change what the
 * installation reads, writes or runs. OpenedFolder::Open walks a path from / one component at a
 * time by descriptor, never following a link, and checks each folder above the target with
 * CheckAbove and the target with CheckOwn, by owner, mode and access control lists. OpenFolder,
 * OpenFile, Names and Replace then work relative to the held descriptor. Each refusal or system
 * error becomes a Status carrying a FolderProblem, which Describe words in Spanish. Open's hook
 * passes to child folders and sees each path opened or written.
 */
#include "service/install/opened_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/ini/failure_reason.h"
#include "service/install/account_names.h"
#include "service/install/folder_acl.h"

namespace tarv::service {
namespace {

using Kind = FolderProblem::Kind;
using Action = FolderProblem::Action;

// Owner rwx, group and others r-x, so a folder made here has no group or other write bit for
// CheckOwn to refuse; mkdirat applies the process umask on top.
constexpr mode_t kNewFolderMode = 0755;
// Write permission for the group and for everybody else.
constexpr mode_t kWritableByGroup = S_IWGRP;
constexpr mode_t kWritableByOthers = S_IWOTH;

// Empty text is not digits, so IsLeftoverOf refuses a name such as "x.tmp..3", whose pid part is
// empty.
bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A failed system call. `error` is the errno the caller captured, and FailureKind makes the result
// kFailed rather than kRefused.
Status System(std::string path, Action action, int error) {
  return FolderFailure(
      {.kind = Kind::kSystem, .path = std::move(path), .action = action, .error = error});
}

// Keeps only the permission and special bits (07777) and drops the file type bits, so ModeText
// shows, for example, 1777 or 0775.
Status WritableByOthers(std::string path, const struct stat& info) {
  return FolderFailure({.kind = Kind::kWritableByOthers,
                        .path = std::move(path),
                        .owner = info.st_uid,
                        .group = info.st_gid,
                        .mode = static_cast<mode_t>(info.st_mode & 07777)});
}

// `inherited` marks an entry of the default list, which Describe words as applying to what is
// created in the folder.
Status FolderAcl(std::string path, const AclEntry& entry, bool inherited) {
  return FolderFailure({.kind = Kind::kFolderAcl,
                        .path = std::move(path),
                        .acl_entry = Described(entry),
                        .inherited = inherited});
}

// The failure of a problem of `kind` at `path` that needs no more data than its path.
Status FailureAt(Kind kind, std::string path) {
  return FolderFailure({.kind = kind, .path = std::move(path)});
}

// The entries of the `kind` list of the folder `fd` (at `path`), or the failure of reading them.
Status ReadFolderAcl(int fd, const std::string& path, AclKind kind,
                     std::vector<AclEntry>& entries) {
  // An empty optional is taken as failure, with errno read at once as its reason, before anything
  // else can overwrite it.
  std::optional<std::vector<AclEntry>> read = ReadAcl(fd, kind);
  if (!read) return System(path, Action::kRead, errno);
  entries = std::move(*read);
  return Status::OK();
}

// The first entry of `entries` (the `kind` list of the folder at `path`) for which `refused`
// holds, as a refusal.
template <class Refused>
Status RefusedAclEntry(const std::vector<AclEntry>& entries, const std::string& path, AclKind kind,
                       Refused refused) {
  for (const AclEntry& entry : entries) {
    if (refused(entry)) return FolderAcl(path, entry, kind == AclKind::kDefault);
  }
  return Status::OK();
}

// Whether the folder's owning group may write now: by its access list, whose mask the mode's group
// bits show when it has one, else by its mode.
bool GroupWrites(const struct stat& info, const std::vector<AclEntry>& access) {
  // A list without a mask entry is the minimal one the mode bits mirror, so the mode's group write
  // bit decides.
  unsigned group = 0;
  std::optional<unsigned> mask;
  for (const AclEntry& entry : access) {
    if (entry.tag == AclEntry::Tag::kOwningGroup) group = entry.permissions;
    if (entry.tag == AclEntry::Tag::kMask) mask = entry.permissions;
  }
  if (!mask) return (info.st_mode & kWritableByGroup) != 0;
  // With a mask, the owning group writes only if both its entry and the mask allow it. For
  // example, group rwx under mask r-x gives no write.
  return (group & *mask & AclEntry::kWrite) != 0;
}

// A folder above the one opened: root's, and writable by root alone, by its mode and by every
// entry of its access list, whatever its mask hides now.
Status CheckAbove(int fd, const std::string& path, const struct stat& info) {
  std::vector<AclEntry> access;
  if (Status failure = ReadFolderAcl(fd, path, AclKind::kAccess, access); !failure.ok())
    return failure;
  // The owner must be root, and neither the group nor others may write. Then each access entry
  // goes to LetsOthersWrite, including entries the mask hides now.
  if (info.st_uid != 0 || GroupWrites(info, access) || (info.st_mode & kWritableByOthers) != 0)
    return WritableByOthers(path, info);
  return RefusedAclEntry(access, path, AclKind::kAccess, LetsOthersWrite);
}

// Nobody but root and the service may get rights on what root puts into the folder `fd`, by its
// lists: no user but root nor any group is named in its access list (the installation's chmod
// would widen what the mask now hides) or in its default list (every entry made in the folder
// would start with it). `access` is its access list.
Status CheckOwnAcl(int fd, const std::string& path, const std::vector<AclEntry>& access) {
  // The access list comes from the caller, so it is not read twice. Only the default list is read
  // here.
  if (Status failure = RefusedAclEntry(access, path, AclKind::kAccess, NamesOther); !failure.ok())
    return failure;
  std::vector<AclEntry> inherited;
  if (Status failure = ReadFolderAcl(fd, path, AclKind::kDefault, inherited); !failure.ok())
    return failure;
  return RefusedAclEntry(inherited, path, AclKind::kDefault, NamesOther);
}

// CheckOwnAcl for the folder `fd`, reading its access list.
Status CheckOwnAcl(int fd, const std::string& path) {
  std::vector<AclEntry> access;
  if (Status failure = ReadFolderAcl(fd, path, AclKind::kAccess, access); !failure.ok())
    return failure;
  return CheckOwnAcl(fd, path, access);
}

// The folder opened itself: as a folder above it, or as `trust` allows; and what CheckOwnAcl asks.
Status CheckOwn(int fd, const std::string& path, const struct stat& info,
                const OpenedFolder::Trust& trust) {
  std::vector<AclEntry> access;
  if (Status failure = ReadFolderAcl(fd, path, AclKind::kAccess, access); !failure.ok())
    return failure;
  // An earlier installation's folder is accepted by its owner alone, whatever its mode. Otherwise
  // it must be root's, not writable by others, and its group must not write, unless that group is
  // trust.writing_group and the sticky bit is set. For example, root:svc mode 1775 passes when svc
  // is the writing group, and mode 0775 is refused.
  const bool earlier = trust.earlier_owner && info.st_uid == *trust.earlier_owner;
  const bool roots = info.st_uid == 0 && (info.st_mode & kWritableByOthers) == 0;
  const bool group_allowed =
      !GroupWrites(info, access) ||
      (trust.writing_group && info.st_gid == *trust.writing_group && (info.st_mode & S_ISVTX) != 0);
  // Whichever way ownership passed, neither list may name another user or any group.
  if (!earlier && !(roots && group_allowed)) return WritableByOthers(path, info);
  return CheckOwnAcl(fd, path, access);
}

// Whether a folder made in the folder `fd` (at `path`) would start with a default list that names
// someone.
Status CheckInherited(int fd, const std::string& path) {
  // Only the default list is read here, because Open's walk has already checked the folder above
  // with CheckAbove.
  std::vector<AclEntry> inherited;
  if (Status failure = ReadFolderAcl(fd, path, AclKind::kDefault, inherited); !failure.ok())
    return failure;
  return RefusedAclEntry(inherited, path, AclKind::kDefault, NamesOther);
}

// Why the entry `name` of the folder `folder` could not be opened as a folder: `error` is openat's.
Status FolderOpenFailure(int folder, const std::string& name, std::string path, int error) {
  // ENOENT means the entry is absent, and the caller decides whether that is allowed.
  if (error == ENOENT) return FailureAt(Kind::kMissing, std::move(path));
  if (error == ELOOP || error == ENOTDIR) {
    struct stat info {};
    // ELOOP from O_NOFOLLOW and ENOTDIR can both come from a link. fstatat without following tells
    // a link from any other non-folder. If fstatat itself fails, the entry counts as not a folder.
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
      return FailureAt(Kind::kLink, std::move(path));
    }
    return FailureAt(Kind::kNotAFolder, std::move(path));
  }
  return System(std::move(path), Action::kRead, error);
}

// Opens the folder `name` in `folder` without following a link, making it first with `create` when
// it is missing. On failure, `failed` tells which step failed and errno why.
int OpenFolderEntry(int folder, const std::string& name, bool create, Action& failed) {
  // O_NOFOLLOW refuses a link only in the final component. Open passes one component per call, so
  // its walk follows no link at all.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  failed = Action::kRead;
  int fd = openat(folder, name.c_str(), kFlags);
  // A plain open is tried first, so an existing folder is never recreated. Only ENOENT with
  // `create` goes on to mkdirat.
  if (fd >= 0 || errno != ENOENT || !create) return fd;
  // EEXIST means something appeared between the two calls. The second openat then opens it, or
  // refuses it if it is a link or not a folder.
  if (mkdirat(folder, name.c_str(), kNewFolderMode) != 0 && errno != EEXIST) {
    failed = Action::kCreate;
    return -1;
  }
  return openat(folder, name.c_str(), kFlags);
}

std::string Joined(const std::string& folder, std::string_view name) {
  // At the root this avoids a double slash: Joined("/", "opt") gives "/opt", and Joined("/opt",
  // "x") gives "/opt/x".
  return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

std::string ModeText(mode_t mode) {
  char text[8];
  // Four octal digits including the special bits: 01777 prints "1777" and 0755 prints "0755".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why root takes nothing of the file `problem` names, and what to do.
std::string OthersFileText(const FolderProblem& problem) {
  const std::string& path = problem.path;
  constexpr std::string_view kWhy =
      ", y root no ejecuta ni toma como configuración lo que otro usuario pudo escribir: ejecute de nuevo el "
      "instalador (Tarv_Instalador), que lo escribe de nuevo, o revíselo y ";
  // The shared sentence kWhy sits between the reason and the remedy, and the remedy differs with
  // how another user could have written the file.
  switch (problem.written_by) {
    case FolderProblem::WrittenBy::kOwner:
      return path + " es del usuario " + UserName(problem.owner) + std::string(kWhy) +
             "devuélvalo a root (chown root:root " + path + ").";
    case FolderProblem::WrittenBy::kMode:
      return path + " lo pueden modificar otros usuarios además de root (permisos " +
             ModeText(problem.mode) + ")" + std::string(kWhy) +
             "quíteles ese permiso (chmod go-w " + path + ").";
    case FolderProblem::WrittenBy::kAcl:
      return path +
             " tiene una lista de control de acceso (ACL) que deja modificarlo a otros usuarios (" +
             problem.acl_entry + ")" + std::string(kWhy) + "quite esa ACL (setfacl -b " + path +
             ").";
  }
  // Reached only for a written_by value outside the three cases. The message is then the bare
  // path.
  return path;
}

// The kind of the failure of a problem of `kind`, as FolderFailure tells.
Status::Kind FailureKind(Kind kind) {
  // Problems with what was found are refusals. Absence and system errors fall through to kFailed.
  switch (kind) {
    case Kind::kLink:
    case Kind::kHardLink:
    case Kind::kNotAFile:
    case Kind::kNotAFolder:
    case Kind::kWritableByOthers:
    case Kind::kFolderAcl:
    case Kind::kOthersFile:
    case Kind::kTooLarge:
      return Status::Kind::kRefused;
    case Kind::kMissing:
    case Kind::kMissingParent:
    case Kind::kSystem:
      break;
  }
  return Status::Kind::kFailed;
}

std::string ActionText(Action action) {
  switch (action) {
    case Action::kRead:
      return "leer";
    case Action::kWrite:
      return "escribir";
    case Action::kCreate:
      return "crear la carpeta";
    case Action::kChange:
      return "cambiar el dueño o los permisos de";
    case Action::kRemove:
      return "borrar";
  }
  // Fallback for an Action value outside the switch.
  return "usar";
}

}  // namespace

// kMissing and kSystem give a fragment without a capital or a final period, and CheckOwnEntries
// completes it into a sentence. Every other kind gives a whole sentence.
std::string Describe(const FolderProblem& problem) {
  const std::string& path = problem.path;
  switch (problem.kind) {
    case Kind::kMissing:
      return "no existe " + path;
    case Kind::kMissingParent:
      return "La carpeta " + path + " no se puede crear: no existe la carpeta " +
             std::filesystem::path(path).parent_path().string() +
             " que la contiene. Créela o elija otra carpeta.";
    case Kind::kNotAFolder:
      return "La ruta " + path +
             " no es una carpeta. Elija otra carpeta, por ejemplo /opt/ServidorQorin.";
    case Kind::kLink:
      return path +
             " es un enlace simbólico, y la instalación nunca sigue un enlace en la carpeta del servicio: "
             "bórrelo (lo que señala queda como está) y vuelva a intentarlo.";
    case Kind::kHardLink:
      return path + " tiene " + std::to_string(problem.links) +
             " nombres (enlaces duros), y la instalación no cambia un archivo que también está en otro lugar: "
             "bórrelo y vuelva a intentarlo.";
    case Kind::kNotAFile:
      return path +
             " no es un archivo común (es una carpeta, una tubería o un dispositivo): bórrelo y vuelva a "
             "intentarlo.";
    case Kind::kWritableByOthers:
      return "La carpeta " + path + " la pueden modificar otros usuarios además de root (dueño " +
             UserName(problem.owner) + ", grupo " + GroupName(problem.group) + ", permisos " +
             ModeText(problem.mode) +
             "), y cualquiera de ellos podría cambiar lo que root ejecuta. Elija otra carpeta, o deje esa sólo en "
             "manos de root (chown root:root " +
             path + "; chmod 755 " + path + ").";
    case Kind::kFolderAcl:
      return "La carpeta " + path +
             " tiene una lista de control de acceso (ACL) que da permisos a otros usuarios además de root (" +
             problem.acl_entry +
             (problem.inherited ? ", por omisión para lo que se cree en ella" : "") +
             "), y la instalación no deja a nadie más cambiar lo que root ejecuta ni leer lo que el servicio "
             "guarda. Elija otra carpeta, o quite esa ACL (setfacl -b " +
             path + ").";
    case Kind::kOthersFile:
      return OthersFileText(problem);
    case Kind::kTooLarge:
      // `limit` is in bytes and shown in whole KiB, rounded down, so a limit of 65536 shows as 64.
      return path + " mide más de " + std::to_string(problem.limit / 1024) +
             " KiB, más de lo que lee quien lo usa, y es de otro usuario: root no lo copia. Revíselo, "
             "bórrelo o reemplácelo y vuelva a intentarlo.";
    case Kind::kSystem:
      break;
  }
  // kSystem: for example, kCreate on /opt/x gives "no se pudo crear la carpeta /opt/x: " followed
  // by the reason for `error`, read as a generic errno value.
  return "no se pudo " + ActionText(problem.action) + " " + path + ": " +
         ini::FailureReason(std::error_code(problem.error, std::generic_category()));
}

Status FolderFailure(FolderProblem problem) {
  // The problem travels as the status's detail, so callers such as CheckInstallFolder can test its
  // kind and path, and IsFolderProblem can test its kind.
  const Status failure(FailureKind(problem.kind), Describe(problem));
  return failure.WithDetail(std::move(problem));
}

bool IsFolderProblem(const Status& status, FolderProblem::Kind kind) {
  const FolderProblem* problem = status.detail<FolderProblem>();
  return problem != nullptr && problem->kind == kind;
}

// Matches the names Replace makes: the file, ".tmp.", digits, ".", digits. "puerto.txt.tmp.1234.7"
// is a leftover of "puerto.txt". "puerto.txt.tmp.1234" has no second dot and
// "puerto.txt.tmp.1.2.3" has a non-digit tail, so neither is one.
bool IsLeftoverOf(std::string_view name, std::string_view file) {
  if (!name.starts_with(file)) return false;
  name.remove_prefix(file.size());
  if (!name.starts_with(".tmp.")) return false;
  name.remove_prefix(5);
  const std::size_t dot = name.find('.');
  return dot != std::string_view::npos && IsDigits(name.substr(0, dot)) &&
         IsDigits(name.substr(dot + 1));
}

Status OpenedFolder::Open(const std::filesystem::path& path, const Trust& trust, bool create,
                          Hook hook, OpenedFolder& folder) {
  std::vector<std::string> names;
  // relative_path drops the root, so a relative path is walked as if it started at /. For
  // "/opt/x/" the parts are "opt", "x" and an empty last part, which is skipped.
  for (const std::filesystem::path& part : path.relative_path()) {
    if (!part.empty()) names.push_back(part.string());
  }
  Descriptor current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current.valid()) return System("/", Action::kRead, errno);
  std::string walked = "/";
  struct stat info {};
  // The loop runs one more pass than there are names, and that extra pass only fstats. `info`
  // therefore describes the last folder opened, or / when the path has no names.
  for (std::size_t i = 0; i <= names.size(); ++i) {
    if (fstat(current.get(), &info) != 0) return System(walked, Action::kRead, errno);
    if (i == names.size()) break;
    // Each folder is checked before anything inside it is opened, so no step relies on a folder
    // someone else could change.
    if (Status failure = CheckAbove(current.get(), walked, info); !failure.ok()) return failure;
    const bool last = i + 1 == names.size();
    std::string next = Joined(walked, names[i]);
    Action failed = Action::kRead;
    Descriptor opened(OpenFolderEntry(current.get(), names[i], false, failed));
    int error = opened.valid() ? 0 : errno;
    // Only the last component may be missing. Without `create`, it ends below as kMissing at the
    // full path, which CheckInstallFolder accepts as a new folder.
    if (error == ENOENT && last) {
      // A folder made here would start with the default list of the folder above.
      if (Status failure = CheckInherited(current.get(), walked); !failure.ok()) return failure;
      if (create) {
        opened = Descriptor(OpenFolderEntry(current.get(), names[i], true, failed));
        error = opened.valid() ? 0 : errno;
      }
    }
    if (!opened.valid()) {
      if (failed == Action::kCreate) return System(std::move(next), Action::kCreate, error);
      // With `create`, a missing folder above the last one is reported against the whole path as
      // kMissingParent. Describe then names its parent.
      if (error == ENOENT && create) return FailureAt(Kind::kMissingParent, path.string());
      return FolderOpenFailure(current.get(), names[i], std::move(next), error);
    }
    current = std::move(opened);
    walked = std::move(next);
  }
  // The final folder gets the trust-aware CheckOwn instead of CheckAbove. The hook is called only
  // once every check has passed.
  if (Status failure = CheckOwn(current.get(), walked, info, trust); !failure.ok()) return failure;
  folder.fd_ = std::move(current);
  folder.path_ = walked;
  folder.info_ = info;
  folder.trust_ = trust;
  folder.hook_ = std::move(hook);
  if (folder.hook_) folder.hook_(folder.path_);
  return Status::OK();
}

Status OpenedFolder::OpenAsConfigured(const std::filesystem::path& path, OpenedFolder& folder) {
  // Unlike Open, this follows links and checks no owner, mode or list. The result has no trust, so
  // OpenFolder on it accepts only root-owned children, and it has no hook.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) {
    return errno == ENOENT ? FailureAt(Kind::kMissing, path.string())
                           : System(path.string(), Action::kRead, errno);
  }
  if (fstat(fd.get(), &folder.info_) != 0) return System(path.string(), Action::kRead, errno);
  folder.fd_ = std::move(fd);
  folder.path_ = path.string();
  folder.trust_ = {};
  folder.hook_ = nullptr;
  return Status::OK();
}

std::string OpenedFolder::PathOf(std::string_view name) const { return Joined(path_, name); }

Status OpenedFolder::Set(uid_t owner, gid_t group, mode_t mode) const {
  // Works through the held descriptor, so no path is looked up again. If fchown fails, fchmod is
  // not tried.
  if (fchown(fd(), owner, group) != 0 || fchmod(fd(), mode) != 0)
    return System(path_, Action::kChange, errno);
  return Status::OK();
}

Status OpenedFolder::Names(std::vector<std::string>& names) const {
  // A descriptor of its own, so that reading the folder moves no position of the folder's
  // descriptor.
  const int own = openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return System(path_, Action::kRead, errno);
  DIR* listing = fdopendir(own);
  if (listing == nullptr) {
    const int error = errno;
    ::close(own);
    return System(path_, Action::kRead, error);
  }
  names.clear();
  // readdir returns null both at the end and on error. Clearing errno before each call tells the
  // two apart.
  errno = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    // Names come in readdir's order, so which foreign name CheckOwnEntries reports first depends
    // on the file system.
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  const int error = errno;
  // closedir also closes `own`, because fdopendir took it over.
  closedir(listing);
  if (error != 0) return System(path_, Action::kRead, error);
  return Status::OK();
}

Status OpenedFolder::OpenFile(std::string_view name, OpenedFile& file) const {
  const std::string entry(name);
  std::string path = PathOf(name);
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  Descriptor fd(
      openat(fd_.get(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    switch (errno) {
      case ENOENT:
        return FailureAt(Kind::kMissing, std::move(path));
      case ELOOP:
        return FailureAt(Kind::kLink, std::move(path));
      case ENXIO:  // a socket
        return FailureAt(Kind::kNotAFile, std::move(path));
      default:
        return System(std::move(path), Action::kRead, errno);
    }
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return System(std::move(path), Action::kRead, errno);
  // A folder or device that opened read-only is refused here by its type.
  if (!S_ISREG(info.st_mode)) return FailureAt(Kind::kNotAFile, std::move(path));
  // A file with more than one name could be reached from outside this folder. With st_nlink 2, the
  // message says "tiene 2 nombres".
  if (info.st_nlink > 1) {
    return FolderFailure(
        {.kind = Kind::kHardLink, .path = std::move(path), .links = info.st_nlink});
  }
  file.fd = std::move(fd);
  file.info = info;
  file.path = std::move(path);
  if (hook_) hook_(file.path);
  return Status::OK();
}

// Unlike the target of Open, a child only needs its owner to be root or the trusted earlier owner.
// Its mode is not checked, but both of its lists are. A child created here gets kNewFolderMode.
Status OpenedFolder::OpenFolder(std::string_view name, bool create, OpenedFolder& folder) const {
  const std::string entry(name);
  std::string path = PathOf(name);
  Action failed = Action::kRead;
  Descriptor fd(OpenFolderEntry(fd_.get(), entry, create, failed));
  if (!fd.valid()) {
    const int error = errno;
    if (failed == Action::kCreate) return System(std::move(path), Action::kCreate, error);
    return FolderOpenFailure(fd_.get(), entry, std::move(path), error);
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return System(std::move(path), Action::kRead, errno);
  if (info.st_uid != 0 && !(trust_.earlier_owner && info.st_uid == *trust_.earlier_owner)) {
    return WritableByOthers(std::move(path), info);
  }
  if (Status failure = CheckOwnAcl(fd.get(), path); !failure.ok()) return failure;
  folder.fd_ = std::move(fd);
  folder.path_ = std::move(path);
  folder.info_ = info;
  // The child keeps the parent's trust and hook, so its own children and files are judged the same
  // way.
  folder.trust_ = trust_;
  folder.hook_ = hook_;
  if (folder.hook_) folder.hook_(folder.path_);
  return Status::OK();
}

Status OpenedFolder::SetFile(const OpenedFile& file, uid_t owner, gid_t group, mode_t mode) {
  if (fchown(file.fd.get(), owner, group) != 0 || fchmod(file.fd.get(), mode) != 0) {
    return System(file.path, Action::kChange, errno);
  }
  return Status::OK();
}

Status OpenedFolder::Replace(std::string_view name, mode_t mode,
                             const std::function<Status(int fd)>& fill, bool keep_present) const {
  // One counter for the whole process. Together with the pid, it gives each call and each process
  // its own temporary name.
  static std::atomic<unsigned> counter{0};
  const std::string target(name);
  const std::string path = PathOf(name);
  std::string temporary;
  Descriptor fd;
  // Up to 100 names are tried while EEXIST keeps finding one taken. Any other error stops at once.
  // O_EXCL with O_NOFOLLOW never opens an existing file or link.
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temporary = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
    fd = Descriptor(openat(fd_.get(), temporary.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno != EEXIST) return System(path, Action::kWrite, errno);
  }
  // If all 100 names were taken, the failure is reported as EEXIST.
  if (!fd.valid()) return System(path, Action::kWrite, EEXIST);
  const auto fail = [&](Status failure) {
    // Each failure after the temporary exists removes it by name, relative to the held folder.
    unlinkat(fd_.get(), temporary.c_str(), 0);
    return failure;
  };
  // Root's, also in a folder whose group new files would take.
  if (fchown(fd.get(), geteuid(), getegid()) != 0) return fail(System(path, Action::kWrite, errno));
  // `fill` writes the contents through the descriptor. Its failure is returned unchanged once the
  // temporary is removed.
  if (Status filled = fill(fd.get()); !filled.ok()) return fail(std::move(filled));
  // The requested mode is applied only after filling, so while it is written the file has at most
  // 0600. fsync makes the contents durable before the rename makes them visible under the target
  // name.
  if (fchmod(fd.get(), mode) != 0 || fsync(fd.get()) != 0)
    return fail(System(path, Action::kWrite, errno));
  if (const int error = fd.Close(); error != 0) return fail(System(path, Action::kWrite, error));
  // The hook sees the target path before the rename puts the new file there.
  if (hook_) hook_(path);
  // With keep_present, RENAME_NOREPLACE leaves an existing target alone. Finding one counts as
  // success, and the temporary is removed.
  const int renamed =
      keep_present
          ? renameat2(fd_.get(), temporary.c_str(), fd_.get(), target.c_str(), RENAME_NOREPLACE)
          : renameat(fd_.get(), temporary.c_str(), fd_.get(), target.c_str());
  if (renamed != 0) {
    if (keep_present && errno == EEXIST) return fail(Status::OK());
    return fail(System(path, Action::kWrite, errno));
  }
  fsync(fd_.get());  // makes the rename itself durable, where the file system can
  return Status::OK();
}

// The folder is listed once, then each name that IsLeftoverOf matches for any of `files` is
// removed. ENOENT, from a name gone since the listing, is not an error.
Status OpenedFolder::RemoveLeftovers(std::initializer_list<std::string_view> files) const {
  std::vector<std::string> names;
  if (Status failure = Names(names); !failure.ok()) return failure;
  for (const std::string& name : names) {
    for (const std::string_view file : files) {
      if (!IsLeftoverOf(name, file)) continue;
      // Unlinking a name follows nothing; a folder of such a name is left.
      if (unlinkat(fd(), name.c_str(), 0) != 0 && errno != ENOENT && errno != EISDIR) {
        return System(PathOf(name), Action::kRemove, errno);
      }
    }
  }
  return Status::OK();
}

Status WriteAll(int fd, std::string_view text, const std::string& path) {
  // Loops over short writes and retries when a signal interrupts a write.
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return System(path, Action::kWrite, errno);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return Status::OK();
}

Status CopyContents(int from, const std::string& from_path, int to, const std::string& to_path,
                    std::size_t limit) {
  // A 64 KiB buffer on the stack. Each read asks for at most this much.
  char buffer[1 << 16];
  std::size_t copied = 0;
  for (;;) {
    // One byte past the limit tells a file that is too large.
    const std::size_t wanted = limit - copied < sizeof buffer ? limit - copied + 1 : sizeof buffer;
    const ssize_t got = ::read(from, buffer, wanted);
    if (got == 0) return Status::OK();
    if (got < 0) {
      if (errno == EINTR) continue;
      return System(from_path, Action::kRead, errno);
    }
    copied += static_cast<std::size_t>(got);
    // Example: with a limit of 10 and 8 bytes copied, the read asks for 3 bytes. Getting 3 makes
    // 11, which is over 10, so the file is refused before those bytes are written. Bytes from
    // earlier chunks remain in `to`.
    if (copied > limit) {
      return FolderFailure({.kind = Kind::kTooLarge, .path = from_path, .limit = limit});
    }
    if (Status written =
            WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)), to_path);
        !written.ok()) {
      return written;
    }
  }
}

}  // namespace tarv::service
