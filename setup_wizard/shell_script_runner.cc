#include "setup_wizard/shell_script_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "platform/ini/failure_reason.h"

extern char** environ;

namespace tarv::setup_wizard {
namespace {

// How much of a failed script's output its message carries: the end, where the reason usually is.
constexpr long kOutputTail = 1000;

std::string Reason(int error) { return ini::FailureReason(std::error_code(error, std::generic_category())); }

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The spawn settings of one run, released when it is done.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// The last kOutputTail bytes of `output`, from the start of a character, without blanks around them.
std::string TailOf(std::FILE* output) {
  std::fflush(output);
  if (std::fseek(output, 0, SEEK_END) != 0) return "";
  const long size = std::ftell(output);
  const long start = size > kOutputTail ? size - kOutputTail : 0;
  if (size <= 0 || std::fseek(output, start, SEEK_SET) != 0) return "";
  std::string text(static_cast<std::size_t>(size - start), '\0');
  text.resize(std::fread(text.data(), 1, text.size(), output));
  std::size_t first = 0;
  while (first < text.size() && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80) ++first;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  std::size_t end = text.size();
  while (end > first && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(first, end - first);
}

}  // namespace

ShellScriptRunner::ShellScriptRunner(svcctl::WaitClock& clock) : clock_(clock) {}

std::string ShellScriptRunner::Run(const std::filesystem::path& script) {
  const std::string name = script.filename().string();
  // A file without a name holds the output, so a talkative script never waits on a full pipe.
  const File output(std::tmpfile());
  if (output == nullptr) return "no se pudo ejecutar " + name + ": " + Reason(errno);

  SpawnSettings settings;
  posix_spawn_file_actions_addopen(&settings.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&settings.actions_, fileno(output.get()), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&settings.actions_, fileno(output.get()), STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&settings.actions_, script.parent_path().c_str());
  // A group of its own, so that the script can be ended with everything it started; and the signals
  // as a fresh program has them, whatever this one blocks or ignores.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setflags(&settings.attributes_,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&settings.attributes_, 0);
  posix_spawnattr_setsigmask(&settings.attributes_, &none);
  posix_spawnattr_setsigdefault(&settings.attributes_, &all);

  std::string shell = "/bin/sh";
  std::string path = script.string();
  char* argv[] = {shell.data(), path.data(), nullptr};
  pid_t pid = 0;
  if (const int error = posix_spawn(&pid, shell.c_str(), &settings.actions_, &settings.attributes_, argv, environ);
      error != 0) {
    return "no se pudo ejecutar " + name + ": " + Reason(error);
  }

  const svcctl::WaitClock::time_point deadline = clock_.Now() + kLongestRun;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) return "no se pudo esperar a " + name + ": " + Reason(errno);
    if (clock_.Now() >= deadline) {
      kill(-pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return name + " no terminó en " + std::to_string(kLongestRun.count()) + " segundos y se detuvo.";
    }
    clock_.SleepFor(kPollInterval);
  }

  std::string failure;
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return "";
    failure = name + " terminó con el código " + std::to_string(WEXITSTATUS(status));
  } else {
    failure = name + " terminó por la señal " + std::to_string(WTERMSIG(status));
  }
  const std::string written = TailOf(output.get());
  return written.empty() ? failure : failure + ": " + written;
}

}  // namespace tarv::setup_wizard
