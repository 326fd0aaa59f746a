/*
 * Builds the text of instalar.sh: a shebang line, then one command running the program with
 * /INSTALL, its path single-quoted for the shell.
 */
#include "service/install/install_script.h"

namespace tarv::service {

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string InstallScriptText(const std::filesystem::path& program) {
  return "#!/bin/sh\n" + ShellQuoted(program.string()) + " /INSTALL\n";
}

}  // namespace tarv::service
