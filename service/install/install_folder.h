// The folder the service program is installed into: which folders may be one, which of the files in
// it are the service's own, and opening it for the installation.
#ifndef TARV_SERVICE_INSTALL_INSTALL_FOLDER_H_
#define TARV_SERVICE_INSTALL_INSTALL_FOLDER_H_

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status/result.h"
#include "platform/status/status.h"
#include "service/install/opened_folder.h"

namespace tarv::service {

// The service's user and its group, where the user exists.
struct ServiceOwner {
  uid_t uid = 0;
  gid_t gid = 0;
};

// Whether `name`, an entry of the service's folder, is the service's own when its program is named
// `program`: the program, instalar.sh, puerto.txt, Conexion.ini, log_conexion.txt, the REST
// server's logs ("Log_" ... ".txt"), the folders img and js it serves, and the leftovers of the
// first five.
bool IsOwnEntry(std::string_view name, std::string_view program);

// Whether `folder` is a name systemd and the scripts can carry unchanged: it must be valid UTF-8
// without control characters (a line break among them), quotes, a backslash or "$", and must not
// end with a blank. systemd refuses or changes such names in a unit. Otherwise a refusal (kind
// kRefused) whose message says what is wrong, in Spanish.
Status CheckUnitName(const std::filesystem::path& folder);

// Whether `folder` can be the folder of the service program `program`. The service's user writes
// its logs into the folder, and the unit lets the service write there and nowhere else, so the
// folder must be one that nothing else uses and that nobody but root can change:
//   - a name systemd carries unchanged (CheckUnitName);
//   - not under /tmp or /var/tmp (the service has a /tmp of its own and does not see them), and not
//     a system folder;
//   - every folder above it root's and writable by root alone; the folder itself too, unless it is
//     an earlier installation's (owned by the service's user, or writable by its group with the
//     sticky bit: `service`, when its user exists);
//   - a folder, or not there yet with the folder above it there;
//   - holding nothing but the service's own entries.
// A folder refused is a failure whose message says why, in Spanish, naming the folder: what the
// folder itself or the walk to it is (a folder others can change, a link, no folder, no folder
// above it) is the FolderFailure of its problem; a name, a place or entries refused are kind
// kRefused. Links are followed, so another name of a refused folder is refused too. Changes
// nothing.
Status CheckInstallFolder(const std::filesystem::path& folder, std::string_view program,
                          const std::optional<ServiceOwner>& service = std::nullopt);

// Opens `folder` for the installation (OpenedFolder::Open, with the trust an earlier installation
// by `service` allows), refusing it as CheckInstallFolder does; with `create`, a new folder is made
// (mode 0755). `folder` is the real path of the folder (see RealPath). Returns the folder held, or
// the refusal as CheckInstallFolder gives it.
Result<OpenedFolder> OpenInstallFolder(const std::filesystem::path& folder,
                                       std::string_view program,
                                       const std::optional<ServiceOwner>& service, bool create,
                                       OpenedFolder::Hook hook);

// `folder` as the machine finds it: absolute, links resolved as far as the path exists, without "."
// and ".." parts and without a trailing separator.
std::filesystem::path RealPath(const std::filesystem::path& folder);

}  // namespace tarv::service

#endif  // TARV_SERVICE_INSTALL_INSTALL_FOLDER_H_
