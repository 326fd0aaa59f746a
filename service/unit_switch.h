// The switches "/INSTALL" and "/UNINSTALL" of APITarvQorin: registering or removing its systemd
// unit.
#ifndef TARV_SERVICE_UNIT_SWITCH_H_
#define TARV_SERVICE_UNIT_SWITCH_H_

#include "service/program_arguments.h"

namespace tarv::service {

// "/INSTALL" or "/UNINSTALL": registers or removes the unit, and starts nothing else. Says the
// outcome on standard output (unless "/SILENT") or the error on standard error; returns the
// program's exit status.
int RunUnitSwitch(const ProgramArguments& arguments);

}  // namespace tarv::service

#endif  // TARV_SERVICE_UNIT_SWITCH_H_
