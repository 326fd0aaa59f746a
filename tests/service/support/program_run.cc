/*
 * Runs a program as a child process with posix_spawn. Its stdout and stderr go to files in the
 * test's folder, and its environment is the extra entries placed before the ones this process
 * inherited. pid_ stays 0 when spawning fails, and Terminate and Kill then do nothing. exited_ is
 * set once the child has been reaped, by WaitExit or Kill, so no signal is sent to a pid the
 * system may have reused. Eventually is the matching poll for conditions the tests wait on.
 */
#include "tests/service/support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "tests/service/support/service_company.h"

extern char** environ;

namespace tarv::service::testing {

ProgramRun::ProgramRun(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extra_environment,
                       const std::filesystem::path& folder)
    : stdout_(folder / "stdout.txt"), stderr_(folder / "stderr.txt") {
  // The extra entries are placed ahead of the inherited environ entries.
  std::vector<std::string> environment(extra_environment);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  // argv and envp point into the strings of argv_text and environment, so those vectors must not
  // change size until posix_spawn has returned.
  for (auto& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (auto& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child opens descriptors 1 and 2 itself, truncating output from an earlier run; ReadFile
  // reads them back later.
  posix_spawn_file_actions_addopen(&actions, 1, stdout_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  const int spawned =
      posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number rather than setting errno. Resetting pid_ makes started()
  // false and guards Terminate and Kill.
  if (spawned != 0) pid_ = 0;
}

ProgramRun::~ProgramRun() { Kill(); }

void ProgramRun::Terminate() {
  if (pid_ > 0 && !exited_) kill(pid_, SIGTERM);
}

void ProgramRun::Kill() {
  if (pid_ <= 0 || exited_) return;
  kill(pid_, SIGKILL);
  // Reaping after SIGKILL leaves no zombie, and it means the child is gone once Kill returns.
  waitpid(pid_, nullptr, 0);
  exited_ = true;
}

int ProgramRun::WaitExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // A signal death is reported like a shell does: SIGKILL (9) gives 128 + 9 = 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The deadline is checked only after one waitpid, so a limit of 0 still reports a child that
    // has already ended.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ProgramRun::Stdout() const { return ReadFile(stdout_); }

std::string ProgramRun::Stderr() const { return ReadFile(stderr_); }

// The condition is evaluated at least once, and a true result returns immediately without
// sleeping.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace tarv::service::testing
