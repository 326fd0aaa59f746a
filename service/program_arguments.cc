/*
 * Turns the command line into an action and a silent flag by checking every argument after the
 * program name for an exact switch match.
 */
#include "service/program_arguments.h"

#include <string_view>

namespace tarv::service {
namespace {

bool IsSwitch(std::string_view argument, std::string_view name) {
  // The length check rejects near misses, so neither "/INSTALLX" nor "/INSTAL" matches.
  if (argument.size() != name.size() + 1 || (argument[0] != '/' && argument[0] != '-'))
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = argument[i + 1];
    // Only ASCII letters are upcased, so names must be passed in upper case.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != name[i]) return false;
  }
  return true;
}

bool HasSwitch(int argc, const char* const* argv, std::string_view name) {
  for (int i = 1; i < argc; ++i) {
    if (IsSwitch(argv[i], name)) return true;
  }
  return false;
}

}  // namespace

ProgramArguments ParseProgramArguments(int argc, const char* const* argv) {
  ProgramArguments arguments;
  // INSTALL is tested first, so it wins over UNINSTALL.
  if (HasSwitch(argc, argv, "INSTALL")) {
    arguments.action = ProgramAction::kInstall;
  } else if (HasSwitch(argc, argv, "UNINSTALL")) {
    arguments.action = ProgramAction::kUninstall;
  }
  arguments.silent = HasSwitch(argc, argv, "SILENT");
  return arguments;
}

}  // namespace tarv::service
