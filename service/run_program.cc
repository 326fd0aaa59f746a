/*
 * Spawns a program directly with posix_spawnp and waits for it to exit, turning any failure into a
 * message.
 */
#include "service/run_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tarv::service {

bool RunProgram(const std::string& program, const std::vector<std::string>& arguments, std::string& error) {
  // The strings are copied because argv needs non-const char pointers, and the copies outlive the
  // spawn.
  std::vector<std::string> copies{program};
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of setting errno.
  const int spawned = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    error = "no se pudo ejecutar " + program + ": " + std::strerror(spawned);
    return false;
  }
  int status = 0;
  // Waiting is retried whenever a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "no se pudo esperar a " + program + ": " + std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = program + " terminó con error (" +
          (WIFEXITED(status) ? "código " + std::to_string(WEXITSTATUS(status)) : std::string("señal")) + ")";
  return false;
}

}  // namespace tarv::service
