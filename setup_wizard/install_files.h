// The files the wizard puts into the destination folder, and how it writes them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/status/status.h"
#include "service/install/install_script.h"
#include "service/install/opened_folder.h"

namespace tarv::setup_wizard {

// The install script, which registers the copied program as a service.
using service::InstallScriptText;
using service::kInstallScript;
using service::ShellQuoted;
// The port file that the REST host of the service reads.
inline constexpr std::string_view kPortFile = "puerto.txt";

// puerto.txt for the port `port`: the port's text and CR LF.
std::string PortFileText(std::string_view port);

// Each function below fails with the FolderFailure of what stopped it (kRefused for an entry the
// rules of trust refuse, kFailed for a failure of the system), whose message says why, in Spanish,
// naming the file or folder. The destination is a folder the wizard holds open
// (service::OpenedFolder): every file it gets is a new file of root's, written beside its name and
// renamed over it, so readers see the old file or the whole new one, a failure leaves the old one,
// and whatever had the name (a link, a file with other names) is replaced and never followed.

// Checks that `file` is a file that can be opened for reading.
Status CheckReadable(const std::filesystem::path& file);

// Replaces (or creates) the file `name` of `folder` with a copy of the file `from`, with the
// permission bits of `from` less write permission for anyone but root.
Status ReplaceWithCopy(const service::OpenedFolder& folder, std::string_view name,
                       const std::filesystem::path& from);

// Copies each file of the folder `from` that the folder `name` of `to` lacks into it; the files it
// has already stay as they are. The folder is made when missing and left root's alone (mode 0755).
// Nothing to do when `from` does not exist.
Status CopyMissingFiles(const std::filesystem::path& from, const service::OpenedFolder& to,
                        std::string_view name);

// Replaces (or creates) the file `name` of `folder` with `text`, with the permission bits `mode`.
Status ReplaceWithText(const service::OpenedFolder& folder, std::string_view name,
                       std::string_view text, mode_t mode);

}  // namespace tarv::setup_wizard
