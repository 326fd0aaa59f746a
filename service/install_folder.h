// The folder the service program is installed into: which folders may be one, and which of the files
// in it are the service's own.
#ifndef TARV_SERVICE_INSTALL_FOLDER_H_
#define TARV_SERVICE_INSTALL_FOLDER_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace tarv::service {

// Whether `name` is a temporary file that an interrupted replacement of `file` left beside it:
// `file` + ".tmp." + a process number + "." + a counter.
bool IsLeftoverOf(std::string_view name, std::string_view file);

// Whether `name`, an entry of the service's folder, is the service's own when its program is named
// `program`: the program, instalar.sh, puerto.txt, Conexion.ini, log_conexion.txt, the REST server's
// logs ("Log_" ... ".txt"), the folders img and js it serves, and the leftovers of the first five.
bool IsOwnEntry(std::string_view name, std::string_view program);

// Why `folder` cannot be the folder of the service program `program`, or empty when it can. The
// service's user gets the folder, and the unit lets the service write there and nowhere else, so the
// folder must be one that nothing else uses: not a system folder, not under /tmp or /var/tmp (the
// service has a /tmp of its own and does not see them), a folder or not there yet (with its parent
// there), and holding nothing but the service's own entries. The message is in Spanish and names the
// folder. Links are followed, so another name of a refused folder is refused too. Changes nothing.
std::string InstallFolderRefusal(const std::filesystem::path& folder, std::string_view program);

}  // namespace tarv::service

#endif  // TARV_SERVICE_INSTALL_FOLDER_H_
