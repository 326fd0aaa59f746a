// APITarvQorin: the outbound synchronisation service, run by systemd.
#include <exception>
#include <iostream>
#include <stop_token>
#include <string>

#include "restserver/rest_server_part.h"
#include "service/program_arguments.h"
#include "service/program_folder.h"
#include "service/service_host.h"
#include "service/service_unit.h"
#include "service/systemd_manager.h"
#include "service/termination_signals.h"

namespace {

using tarv::service::ProgramAction;
using tarv::service::ProgramArguments;

// "/INSTALL" or "/UNINSTALL": registers or removes the unit, and starts nothing else.
int RunUnitSwitch(const ProgramArguments& arguments) {
  tarv::service::SystemctlManager manager;
  tarv::service::SystemAccounts accounts;
  tarv::service::ServiceUnit unit(manager, accounts, tarv::service::ServiceUnit::UserFromEnvironment());
  const bool install = arguments.action == ProgramAction::kInstall;
  const std::string error = install ? unit.Install(tarv::service::ProgramPath()) : unit.Uninstall();
  if (!error.empty()) {
    std::cerr << error << std::endl;
    return 1;
  }
  if (!arguments.silent) {
    std::cout << "El servicio " << tarv::service::ServiceUnit::kServiceName
              << (install ? " se instaló correctamente." : " se desinstaló correctamente.") << std::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const ProgramArguments arguments = tarv::service::ParseProgramArguments(argc, argv);
    if (arguments.action != ProgramAction::kRunService) return RunUnitSwitch(arguments);

    std::stop_source stop;
    // Before any other thread starts, so that only the signal waiter receives SIGTERM.
    tarv::service::TerminationSignals signals(stop);
    tarv::service::ServiceHost host(tarv::service::ProgramFolder(),
                                    tarv::service::ServiceHost::TickIntervalFromEnvironment());
    // The REST server serves for the whole process, whether or not the tick gets to run.
    tarv::rest::RestServerPart rest_server(
        {tarv::service::ProgramFolder(), tarv::service::ProgramPath()});
    host.Add(rest_server);
    return host.Run(stop.get_token());
  } catch (const std::exception& e) {
    std::cerr << "APITarvQorin: " << e.what() << std::endl;
    return 1;
  }
}
