// The service program started as a process of its own, for the tests that stop, kill and restart
// it.
#ifndef TARV_TESTS_SERVICE_SUPPORT_PROGRAM_RUN_H_
#define TARV_TESTS_SERVICE_SUPPORT_PROGRAM_RUN_H_

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarv::service::testing {

// One run of a program with `arguments` and extra environment variables before the test's own; its
// output goes to stdout.txt and stderr.txt in `folder`. Killed with SIGKILL when it goes out of
// scope still running.
class ProgramRun {
 public:
  ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& extra_environment,
             const std::filesystem::path& folder);
  ~ProgramRun();

  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return pid_ > 0; }
  // Sends SIGTERM, as systemd stops the service.
  void Terminate();
  // Ends the program with SIGKILL and waits for it.
  void Kill();

  // Waits at most `limit` for the program to end; its exit status (128 + the signal when a signal
  // ended it), or -1 when it still runs.
  int WaitExit(std::chrono::milliseconds limit);

  std::string Stdout() const;
  std::string Stderr() const;

 private:
  std::filesystem::path stdout_;
  std::filesystem::path stderr_;
  pid_t pid_ = 0;
  bool exited_ = false;
};

// Polls `condition` every 20 ms for at most `limit`; true once it holds.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace tarv::service::testing

#endif  // TARV_TESTS_SERVICE_SUPPORT_PROGRAM_RUN_H_
