// Running the wizard's shell scripts (prepser.sh, instalar.sh) and waiting for them.
#pragma once

#include <chrono>
#include <filesystem>
#include <stop_token>

#include "platform/status/status.h"
#include "platform/svcctl/wait_clock.h"

namespace tarv::setup_wizard {

class ShellScriptRunner {
 public:
  // A script still running after this long is ended: stopping the service inside it may take
  // systemd's own stop time-out (90 seconds by default), and more never helps.
  static constexpr std::chrono::seconds kLongestRun{180};

  // `clock` must outlive the runner. A stop request on `stop` ends a script that runs at once,
  // together with every process it started: the wizard is ending.
  explicit ShellScriptRunner(svcctl::WaitClock& clock, std::stop_token stop = {});

  // Runs `script` with /bin/sh as the program's only argument (no command line is built, so no
  // character of the path is read by a shell), in the script's folder, with no input and with its
  // output and errors kept, and waits for it. A script still running after kLongestRun is ended
  // together with every process it started.
  //
  // Succeeds when the script ended with exit code 0; otherwise a failure (kind kFailed) whose
  // message says why, in Spanish, with the end of what it wrote (e.g. "instalar.sh terminó con el
  // código 1: No se puede ...").
  Status Run(const std::filesystem::path& script);

 private:
  svcctl::WaitClock& clock_;
  std::stop_token stop_;
};

}  // namespace tarv::setup_wizard
