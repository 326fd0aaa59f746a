/*
 * Starts dbus-daemon on a socket in a fresh temporary folder, reads the address it prints through
 * a pipe, and on destruction sends it SIGTERM, reaps it and removes the folder. Each failure
 * returns early and leaves the address empty.
 */
#include "tests/platform/svcctl/private_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace tarv::svcctl::testing {

PrivateBus::PrivateBus() {
  std::string folder_template =
      (std::filesystem::temp_directory_path() / "tarv-bus-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; on failure folder_ and address_ stay empty.
  if (mkdtemp(folder_template.data()) == nullptr) return;
  folder_ = folder_template;

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  // Its complaints about the container's limits are no concern of the tests.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> arguments = {"dbus-daemon", "--session", "--nofork", "--print-address",
                                        "--address=unix:path=" + (folder_ / "bus").string()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, the read below sees end of file if the daemon exits
  // without printing.
  close(pipe_ends[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(pipe_ends[0]);
    return;
  }
  // The daemon prints its address once it listens.
  std::string line;
  char c;
  while (read(pipe_ends[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(pipe_ends[0]);
  address_ = line;
}

PrivateBus::~PrivateBus() {
  // pid_ is positive only after a successful spawn.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace tarv::svcctl::testing
