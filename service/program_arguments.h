// What the command line asks APITarvQorin to do.
#ifndef TARV_SERVICE_PROGRAM_ARGUMENTS_H_
#define TARV_SERVICE_PROGRAM_ARGUMENTS_H_

namespace tarv::service {

enum class ProgramAction {
  kRunService,  // no switch: run the service until SIGTERM
  kInstall,     // "/INSTALL": register the service with systemd, start nothing
  kUninstall,   // "/UNINSTALL": remove the registration, start nothing
};

struct ProgramArguments {
  ProgramAction action = ProgramAction::kRunService;
  bool silent = false;  // "/SILENT": no confirmation line after a successful install or uninstall
};

// Reads the switches INSTALL, UNINSTALL and SILENT, each written after "/" or "-" in any letter
// case. INSTALL wins when both INSTALL and UNINSTALL are given; other arguments are ignored.
ProgramArguments ParseProgramArguments(int argc, const char* const* argv);

}  // namespace tarv::service

#endif  // TARV_SERVICE_PROGRAM_ARGUMENTS_H_
