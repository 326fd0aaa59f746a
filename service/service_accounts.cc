/*
 * Creates the service's system user and hands the program's folder over to it. EnsureSystemUser
 * runs useradd only when the name is not found. HandOver looks the user up, changes the owner of
 * the folder, of the service's own entries and of one level inside them without following links,
 * and then limits Conexion.ini to its owner.
 */
#include "service/service_accounts.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/ini/failure_reason.h"
#include "service/install_folder.h"
#include "service/run_program.h"

namespace tarv::service {
namespace {

struct Owner {
  uid_t uid;
  gid_t gid;
};

std::optional<Owner> LookUp(const std::string& user) {
  // sysconf gives -1 when there is no set limit, so a fixed 16384 bytes is used instead.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A lookup error and a missing user both give nullopt.
  if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  return Owner{found->pw_uid, found->pw_gid};
}

bool ChangeOwner(const std::filesystem::path& path, const Owner& owner, std::string& error) {
  // AT_SYMLINK_NOFOLLOW changes a link itself rather than its target.
  if (fchownat(AT_FDCWD, path.c_str(), owner.uid, owner.gid, AT_SYMLINK_NOFOLLOW) == 0) return true;
  error = "no se pudo asignar " + path.string() + ": " + ini::FailureReason(std::error_code(errno, std::generic_category()));
  return false;
}

// Gives the service's own entries of `folder` to `owner`, and the entries directly inside its own
// folders; nothing deeper, and nothing that is not the service's.
bool ChangeOwnEntries(const std::filesystem::path& folder, const std::string& program, const Owner& owner,
                      std::string& error) {
  std::error_code walk_error;
  // Errors end the walk through walk_error instead of throwing, and are reported after the loop.
  for (auto entry = std::filesystem::directory_iterator(folder, walk_error);
       !walk_error && entry != std::filesystem::directory_iterator(); entry.increment(walk_error)) {
    if (!IsOwnEntry(entry->path().filename().string(), program)) continue;
    if (!ChangeOwner(entry->path(), owner, error)) return false;
    std::error_code ignored;
    // Only real folders are entered; a link to a folder is not descended into.
    if (!entry->is_directory(ignored) || entry->is_symlink(ignored)) continue;
    // The inner walk shares walk_error, so a failure inside also ends the outer loop.
    for (auto inner = std::filesystem::directory_iterator(entry->path(), walk_error);
         !walk_error && inner != std::filesystem::directory_iterator(); inner.increment(walk_error)) {
      if (!ChangeOwner(inner->path(), owner, error)) return false;
    }
  }
  if (walk_error) {
    error = "no se pudo recorrer " + folder.string() + ": " + ini::FailureReason(walk_error);
    return false;
  }
  return true;
}

}  // namespace

SystemAccounts::SystemAccounts() {
  const char* useradd = std::getenv("TARV_USERADD");
  // An unset or empty TARV_USERADD falls back to "useradd", looked up in PATH.
  useradd_ = useradd != nullptr && *useradd != '\0' ? useradd : "useradd";
}

bool SystemAccounts::EnsureSystemUser(const std::string& user, const std::filesystem::path& home,
                                      std::string& error) {
  // An existing user is left as it is, even if it has another home or shell.
  if (LookUp(user)) return true;
  return RunProgram(useradd_,
                    {"--system", "--user-group", "--no-create-home", "--home-dir", home.string(), "--shell",
                     "/usr/sbin/nologin", user},
                    error);
}

bool SystemAccounts::HandOver(const std::filesystem::path& program, const std::string& user, std::string& error) {
  const std::optional<Owner> owner = LookUp(user);
  if (!owner) {
    error = "no existe el usuario " + user;
    return false;
  }
  const std::filesystem::path folder = program.parent_path();
  if (!ChangeOwner(folder, *owner, error) ||
      !ChangeOwnEntries(folder, program.filename().string(), *owner, error)) {
    return false;
  }
  const std::filesystem::path conexion = folder / "Conexion.ini";
  std::error_code missing;
  // symlink_status stops a link named Conexion.ini from being followed, and a missing file is
  // skipped.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(conexion, missing)) &&
      chmod(conexion.c_str(), 0600) != 0) {
    error = "no se pudo proteger " + conexion.string() + ": " +
            ini::FailureReason(std::error_code(errno, std::generic_category()));
    return false;
  }
  return true;
}

}  // namespace tarv::service
