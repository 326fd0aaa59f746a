// instalar.sh, the script beside the service program that registers it again: the wizard writes
// it, and "/INSTALL" puts it in place when it is missing, so that no one else can.
#ifndef TARV_SERVICE_INSTALL_INSTALL_SCRIPT_H_
#define TARV_SERVICE_INSTALL_INSTALL_SCRIPT_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace tarv::service {

// The install script's name in the program's folder.
inline constexpr std::string_view kInstallScript = "instalar.sh";

// `text` as one word for the shell: inside single quotes, where nothing is special, each single
// quote written as '\''.
std::string ShellQuoted(std::string_view text);

// instalar.sh for the program at `program`: a shell script whose one command runs it with
// "/INSTALL".
std::string InstallScriptText(const std::filesystem::path& program);

}  // namespace tarv::service

#endif  // TARV_SERVICE_INSTALL_INSTALL_SCRIPT_H_
