// Running a helper program of the installation (systemctl, useradd, the installation's shell
// scripts) and waiting for it, within a time limit.
#ifndef TARV_SERVICE_INSTALL_RUN_PROGRAM_H_
#define TARV_SERVICE_INSTALL_RUN_PROGRAM_H_

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/svcctl/wait_clock.h"

namespace tarv::service {

// One run of a program.
struct ProgramCall {
  // The program, looked up in PATH when the name holds no "/".
  std::string program;
  std::vector<std::string> arguments;
  // The folder it runs in; empty: the caller's.
  std::filesystem::path folder;
  // A program still running after this long is ended.
  std::chrono::milliseconds time_limit{30000};
  // In a process group of its own, so that ending it ends everything it started. Otherwise it stays
  // in the caller's group, where whoever ends the caller's group reaches it too.
  bool own_process_group = false;
  // A stop request ends the program at once.
  std::stop_token stop;
  // How much of the end of what it writes is kept (ProgramEnd::output).
  std::size_t output_limit = 1000;
};

// How a run ended.
struct ProgramEnd {
  enum class Kind {
    kExited,      // `number` is its exit code
    kSignalled,   // ended by signal `number`
    kTimedOut,    // still running at the time limit, and ended then
    kStopped,     // ended on a stop request
    kNotStarted,  // could not be started: `number` is the errno
    kNotWaited,   // could not be waited for: `number` is the errno (it was ended)
  };
  Kind kind = Kind::kNotStarted;
  int number = 0;
  // The end of what it wrote to its output and its errors together (at most the call's output_limit
  // bytes, from the start of a character), without blanks around it.
  std::string output;

  bool Succeeded() const { return kind == Kind::kExited && number == 0; }
};

// How often a running program is looked at.
inline constexpr std::chrono::milliseconds kProgramPollInterval{20};

// Runs `call` directly, without a shell, so that no argument is ever interpreted, with no input and
// with its output and errors kept, and waits for it on `clock`. The signals start as a fresh
// program has them, whatever the caller blocks or ignores.
ProgramEnd RunProgram(const ProgramCall& call, svcctl::WaitClock& clock);

// Why the run of `name` (the program's name as a person knows it) did not succeed, in Spanish, with
// the end of what it wrote (e.g. "systemctl terminó con el código 1: Failed to ..."). Only for a
// run that did not succeed: whether it did is ProgramEnd::Succeeded's to say.
std::string FailureText(const std::string& name, const ProgramEnd& end,
                        std::chrono::milliseconds time_limit);

}  // namespace tarv::service

#endif  // TARV_SERVICE_INSTALL_RUN_PROGRAM_H_
