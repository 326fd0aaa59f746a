/*
 * Starts a program with posix_spawnp, with its input from /dev/null and its output and errors in
 * one unnamed temporary file. It then polls waitpid without blocking until the program ends, the
 * deadline passes or a stop is requested. In the last two cases it kills the program, or its whole
 * group, and reaps it. Each end is returned with the last bytes of the output, read back from the
 * file. FailureText turns an end that was not a success into a Spanish message, and adds that
 * output for exit codes and signals.
 */
#include "service/install/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "platform/ini/failure_reason.h"

// Passed to posix_spawnp so that the program gets the caller's environment.
extern char** environ;

namespace tarv::service {
namespace {

std::string Reason(int error) {
  return ini::FailureReason(std::error_code(error, std::generic_category()));
}

// Closes the temporary file on every return; a std::tmpfile is deleted when it is closed.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The spawn settings of one run, released when it is done.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  // Copies are deleted: two copies would destroy the same spawn objects twice.
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// How much of a failed program's output its message carries: the end, where the reason usually is.
constexpr std::size_t kMessageTail = 1000;

// The last `limit` bytes of `text`, from the start of a character, without blanks around them.
std::string Tail(std::string_view text, std::size_t limit) {
  // Cutting can land inside a multi-byte UTF-8 character; its continuation bytes (10xxxxxx) are
  // dropped, so the result can be shorter than `limit`. Bytes up to ' ' (newlines, tabs, controls)
  // count as blanks.
  if (text.size() > limit) text.remove_prefix(text.size() - limit);
  while (!text.empty() && (static_cast<unsigned char>(text.front()) & 0xC0) == 0x80)
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}

// The last `limit` bytes of what was written to `output`, as Tail.
std::string TailOf(std::FILE* output, std::size_t limit) {
  std::fflush(output);
  // The child wrote through the same open file, so the end is where its writes stopped. For
  // example, with 2500 bytes and a limit of 1000, reading starts at 1500.
  if (std::fseek(output, 0, SEEK_END) != 0) return "";
  const long size = std::ftell(output);
  const long tail = static_cast<long>(limit);
  const long start = size > tail ? size - tail : 0;
  // Nothing written, or an ftell failure (-1), gives an empty text.
  if (size <= 0 || std::fseek(output, start, SEEK_SET) != 0) return "";
  std::string text(static_cast<std::size_t>(size - start), '\0');
  text.resize(std::fread(text.data(), 1, text.size(), output));
  return Tail(text, limit);
}

// Ends the program `pid` (with its group when it has one of its own) and waits for it.
void EndAndReap(pid_t pid, bool own_group) {
  // A negative pid signals the whole group. SIGKILL cannot be caught, so the wait below ends.
  kill(own_group ? -pid : pid, SIGKILL);
  // Interrupted waits are retried so that the child is always reaped.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::string LimitText(std::chrono::milliseconds limit) {
  // 30000 ms gives "30 segundos"; 1500 ms gives "1500 milisegundos".
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " segundos";
  return std::to_string(limit.count()) + " milisegundos";
}

}  // namespace

ProgramEnd RunProgram(const ProgramCall& call, svcctl::WaitClock& clock) {
  // A file without a name holds the output, so a talkative program never waits on a full pipe.
  const File output(std::tmpfile());
  if (output == nullptr) return {ProgramEnd::Kind::kNotStarted, errno, ""};

  SpawnSettings settings;
  // With no input, a program that asks for some reads end-of-file instead of hanging.
  posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&settings.actions, fileno(output.get()), STDOUT_FILENO);
  // Output and errors share one descriptor, so they stay interleaved in the order they were
  // written.
  posix_spawn_file_actions_adddup2(&settings.actions, fileno(output.get()), STDERR_FILENO);
  if (!call.folder.empty())
    posix_spawn_file_actions_addchdir_np(&settings.actions, call.folder.c_str());
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  // An empty mask unblocks every signal, and a full default set resets every signal, including
  // ones the caller ignores.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (call.own_process_group) flags |= POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setflags(&settings.attributes, flags);
  // A group of 0 makes the child the leader of a new group; it only takes effect with
  // POSIX_SPAWN_SETPGROUP.
  posix_spawnattr_setpgroup(&settings.attributes, 0);
  posix_spawnattr_setsigmask(&settings.attributes, &none);
  posix_spawnattr_setsigdefault(&settings.attributes, &all);

  // argv points into `words`, so `words` must outlive the spawn. argv[0] is the program as given.
  std::vector<std::string> words{call.program};
  words.insert(words.end(), call.arguments.begin(), call.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns its error number instead of setting errno.
  if (const int error = posix_spawnp(&pid, call.program.c_str(), &settings.actions,
                                     &settings.attributes, argv.data(), environ);
      error != 0) {
    return {ProgramEnd::Kind::kNotStarted, error, ""};
  }

  const svcctl::WaitClock::time_point deadline = clock.Now() + call.time_limit;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the program still runs.
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) {
      const int error = errno;
      EndAndReap(pid, call.own_process_group);
      return {ProgramEnd::Kind::kNotWaited, error, TailOf(output.get(), call.output_limit)};
    }
    const bool stopped = call.stop.stop_requested();
    // A stop request wins over the deadline when both hold.
    if (stopped || clock.Now() >= deadline) {
      EndAndReap(pid, call.own_process_group);
      return {stopped ? ProgramEnd::Kind::kStopped : ProgramEnd::Kind::kTimedOut, 0,
              TailOf(output.get(), call.output_limit)};
    }
    // Ending can lag the deadline by up to one poll interval.
    clock.SleepFor(kProgramPollInterval);
  }
  if (WIFEXITED(status))
    return {ProgramEnd::Kind::kExited, WEXITSTATUS(status),
            TailOf(output.get(), call.output_limit)};
  return {ProgramEnd::Kind::kSignalled, WTERMSIG(status), TailOf(output.get(), call.output_limit)};
}

std::string FailureText(const std::string& name, const ProgramEnd& end,
                        std::chrono::milliseconds time_limit) {
  std::string failure;
  switch (end.kind) {
    case ProgramEnd::Kind::kExited:
      failure = name + " terminó con el código " + std::to_string(end.number);
      break;
    case ProgramEnd::Kind::kSignalled:
      failure = name + " terminó por la señal " + std::to_string(end.number);
      break;
    // The cases that return here carry no output; only exit codes and signals add what was
    // written.
    case ProgramEnd::Kind::kTimedOut:
      return name + " no terminó en " + LimitText(time_limit) + " y se detuvo.";
    case ProgramEnd::Kind::kStopped:
      return name + " se interrumpió porque el programa termina.";
    case ProgramEnd::Kind::kNotStarted:
      return "no se pudo ejecutar " + name + ": " + Reason(end.number);
    case ProgramEnd::Kind::kNotWaited:
      return "no se pudo esperar a " + name + ": " + Reason(end.number);
  }
  // The message is trimmed to kMessageTail again, even when output_limit allowed more.
  const std::string written = Tail(end.output, kMessageTail);
  return written.empty() ? failure : failure + ": " + written;
}

}  // namespace tarv::service
