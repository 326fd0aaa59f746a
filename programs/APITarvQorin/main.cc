// APITarvQorin, run by systemd: the outbound synchronisation service and the REST server in one
// process.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stop_token>

#include "platform/http/freed_memory.h"
#include "restserver/rest_server_part.h"
#include "service/program_arguments.h"
#include "service/program_folder.h"
#include "service/service_host.h"
#include "service/termination_signals.h"
#include "service/unit_switch.h"

namespace {

using tarv::service::ProgramAction;
using tarv::service::ProgramArguments;
using tarv::service::RunUnitSwitch;

}  // namespace

int main(int argc, char** argv) {
  try {
    const ProgramArguments arguments = tarv::service::ParseProgramArguments(argc, argv);
    if (arguments.action != ProgramAction::kRunService) return RunUnitSwitch(arguments);

    // Large request bodies go back to the system as soon as they are freed.
    tarv::http::KeepLargeBlocksOutOfTheHeap();
    std::stop_source stop;
    // Before any other thread starts, so that only the signal waiter receives SIGTERM.
    tarv::service::TerminationSignals signals(stop);
    tarv::service::ServiceHost host(tarv::service::ProgramFolder(),
                                    tarv::service::ServiceHost::TickIntervalFromEnvironment());
    // The REST server serves for the whole process, whether or not the tick gets to run.
    tarv::rest::RestServerPart rest_server(
        {tarv::service::ProgramFolder(), tarv::service::ProgramPath()});
    host.Add(rest_server);
    // On SIGTERM the REST server takes no new call at once; the calls in progress finish and send
    // their replies while the tick ends, and the host's stop waits for them.
    std::stop_callback stop_taking_calls(stop.get_token(),
                                         [&rest_server] { rest_server.BeginStop(); });
    const int status = host.Run(stop.get_token());
    if (rest_server.calls_left_at_work()) {
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(status);
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "APITarvQorin: " << e.what() << std::endl;
    return 1;
  }
}
