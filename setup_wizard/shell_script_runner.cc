/*
 * Runs a wizard script with /bin/sh through service::RunProgram, in the script's folder, in a
 * process group of its own, under kLongestRun and the runner's stop token. An unsuccessful end
 * becomes a failure whose text names the script.
 */
#include "setup_wizard/shell_script_runner.h"

#include <utility>

#include "service/install/run_program.h"

namespace tarv::setup_wizard {

ShellScriptRunner::ShellScriptRunner(svcctl::WaitClock& clock, std::stop_token stop)
    : clock_(clock), stop_(std::move(stop)) {}

Status ShellScriptRunner::Run(const std::filesystem::path& script) {
  service::ProgramCall call;
  call.program = "/bin/sh";
  call.arguments = {script.string()};
  call.folder = script.parent_path();
  call.time_limit = kLongestRun;
  call.own_process_group = true;
  call.stop = stop_;
  const service::ProgramEnd end = service::RunProgram(call, clock_);
  if (!end.Succeeded())
    return Status::Failed(service::FailureText(script.filename().string(), end, kLongestRun));
  return Status::OK();
}

}  // namespace tarv::setup_wizard
