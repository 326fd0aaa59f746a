/*
 * Carries out the install or uninstall switch by building a ServiceUnit over the systemctl manager
 * and the system accounts, for the service user taken from the environment, and turning its Status
 * into an exit status of 0 or 1 and a message.
 */
#include "service/unit_switch.h"

#include <iostream>

#include "platform/status/status.h"
#include "service/install/service_accounts.h"
#include "service/program_folder.h"
#include "service/service_unit.h"
#include "service/systemd_manager.h"

namespace tarv::service {

int RunUnitSwitch(const ProgramArguments& arguments) {
  SystemctlManager manager;
  SystemAccounts accounts;
  ServiceUnit unit(manager, accounts, ServiceUserFromEnvironment());
  // Any action other than kInstall is taken as uninstall here.
  const bool install = arguments.action == ProgramAction::kInstall;
  const Status done = install ? unit.Install(ProgramPath()) : unit.Uninstall();
  if (!done.ok()) {
    std::cerr << done.message() << std::endl;
    return 1;
  }
  if (!arguments.silent) {
    std::cout << "El servicio " << ServiceUnit::kServiceName
              << (install ? " se instaló correctamente." : " se desinstaló correctamente.")
              << std::endl;
  }
  return 0;
}

}  // namespace tarv::service
