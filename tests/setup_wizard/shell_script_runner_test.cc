/*
 * Tests ShellScriptRunner, which runs a script and turns how it ended into a Status. The outcomes
 * covered are success, "terminó con el código N" followed by the script's trimmed output, "terminó
 * por la señal N", an end after kLongestRun measured on the given WaitClock, and an interruption
 * by a stop token. Scripts are written into a ScratchFolder. FastClock compresses the long
 * timeout, and Runs reads /proc to confirm that processes a script started were ended with it.
 */
#include "setup_wizard/shell_script_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "fixtures/testing/scratch_folder.h"
#include "tests/service/support/status_checks.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;
using service::testing::FailedWith;
using service::testing::IsOk;
using testing::ReadFile;
using testing::WriteFile;

// The result of running a script with `body` as its commands, named paso.sh, in a scratch folder.
Status RunBody(const std::string& body) {
  // The folder lives only for this call, and only the Status is returned, so no test reads files
  // left by the script.
  fixture::ScratchFolder folder;
  WriteFile(folder.path() / "paso.sh", body + "\n");
  svcctl::SteadyWaitClock clock;
  return ShellScriptRunner(clock).Run(folder.path() / "paso.sh");
}

TEST(ShellScriptRunnerTest, TellsHowAScriptEndedWithWhatItWrote) {
  struct Case {
    const char* body;
    const char* result;  // nothing: it succeeded
  };
  // Case three writes to both streams. Both texts appear in the message: the final blanks and line
  // break are cut, while the leading blank of the second line stays. Case five ends the shell by
  // SIGTERM, reported as signal 15.
  const Case cases[] = {
      {"echo todo bien", nullptr},
      {"echo 'No se puede instalar el servicio: sin permiso.' >&2\nexit 3",
       "paso.sh terminó con el código 3: No se puede instalar el servicio: sin permiso."},
      {"echo 'en la salida'\n\necho ' y en errores  ' >&2\nexit 5",
       "paso.sh terminó con el código 5: en la salida\n y en errores"},
      {"exit 1", "paso.sh terminó con el código 1"},
      {"kill -TERM $$", "paso.sh terminó por la señal 15"},
  };
  for (const Case& c : cases) {
    const Status ran = RunBody(c.body);
    EXPECT_TRUE(c.result == nullptr ? IsOk(ran) : FailedWith(ran, c.result)) << c.body;
  }
}

TEST(ShellScriptRunnerTest, KeepsOnlyTheEndOfALongOutputFromACharactersStart) {
  const std::string prefix = "paso.sh terminó con el código 2: ";
  // Each "ñoño " is 7 bytes (each ñ takes two), so 400 of them make 2800 bytes before "fin". The
  // message keeps only the last 990 to 1000 bytes, trimmed of the final line break.
  const std::string result =
      RunBody("i=0; while [ $i -lt 400 ]; do printf 'ñoño '; i=$((i+1)); done; echo fin; exit 2")
          .message();
  ASSERT_EQ(result.rfind(prefix, 0), 0u) << result;
  const std::string kept = result.substr(prefix.size());
  EXPECT_LE(kept.size(), 1000u);
  EXPECT_GE(kept.size(), 990u);
  EXPECT_TRUE(kept.ends_with("ñoño fin")) << kept;
  // It starts with a whole character, never inside the two bytes of an "ñ".
  EXPECT_TRUE(kept.starts_with("ñ") || kept.starts_with("o")) << kept.substr(0, 6);
}

TEST(ShellScriptRunnerTest, RunsAScriptWhosePathHasBlanksAndQuotesInItsOwnFolderWithNoInput) {
  fixture::ScratchFolder scratch;
  // The folder name holds blanks, both kinds of quote, $( ) and a semicolon; each would split the
  // path or run something if the path reached a shell unquoted.
  const fs::path folder = scratch.path() / "a b 'c' \"d\" $(x) ;e";
  fs::create_directory(folder);
  // The script records its working directory, whatever it reads on standard input, and $0. The
  // expected file has exactly two lines, proving input was empty, the working directory is the
  // script's folder, and $0 is its full path.
  WriteFile(folder / "paso.sh", "pwd > ran.txt\ncat >> ran.txt\necho \"$0\" >> ran.txt\n");
  svcctl::SteadyWaitClock clock;
  EXPECT_TRUE(IsOk(ShellScriptRunner(clock).Run(folder / "paso.sh")));
  EXPECT_EQ(ReadFile(folder / "ran.txt"),
            folder.string() + "\n" + (folder / "paso.sh").string() + "\n");
}

// A clock on which waiting takes a hundredth of the time it tells.
class FastClock : public svcctl::WaitClock {
 public:
  // Now counts only the time told, from the clock's epoch, so elapsed time is the sum of every
  // requested sleep.
  time_point Now() override { return time_point() + told_; }
  void SleepFor(duration how_long) override {
    // The real sleep is a hundredth of the requested one, so the 180 s limit passes in about 1.8 s
    // of real time.
    std::this_thread::sleep_for(how_long / 100);
    told_ += how_long;
  }

 private:
  duration told_{};
};

// Whether process `pid` still runs (a zombie has ended).
bool Runs(pid_t pid) {
  // Signal 0 checks only that the process exists; kill fails once it is gone.
  if (kill(pid, 0) != 0) return false;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The state letter follows the last ')' by a blank, because the command name in parentheses may
  // itself contain ')'. An unreadable or short stat counts as still running.
  const std::size_t state = stat.rfind(')');
  return state == std::string::npos || state + 2 >= stat.size() || stat[state + 2] != 'Z';
}

TEST(ShellScriptRunnerTest, AScriptThatRunsTooLongIsEndedWithWhatItStarted) {
  fixture::ScratchFolder folder;
  // The script starts a helper, notes its process id, and never ends.
  WriteFile(folder.path() / "lento.sh", "sleep 600 &\necho $! > helper.pid\nwait\n");
  FastClock clock;
  EXPECT_TRUE(FailedWith(ShellScriptRunner(clock).Run(folder.path() / "lento.sh"),
                         "lento.sh no terminó en 180 segundos y se detuvo."));
  // On FastClock, elapsed time is the total of the runner's requested sleeps, which must cover at
  // least kLongestRun.
  EXPECT_GE(clock.Now() - svcctl::WaitClock::time_point(), ShellScriptRunner::kLongestRun);
  const std::string helper = folder.Read("helper.pid");
  ASSERT_FALSE(helper.empty());
  const pid_t pid = std::stoi(helper);
  // Up to 200 tries of 10 ms give the helper about 2 s to end before the test decides.
  for (int i = 0; i < 200 && Runs(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Runs(pid));
}

// The wizard is ending during a step: the script and what it started end at once, not after its
// time.
TEST(ShellScriptRunnerTest, AStopRequestEndsAScriptThatHangsWithWhatItStarted) {
  fixture::ScratchFolder folder;
  WriteFile(folder.path() / "colgado.sh", "sleep 600 &\necho $! > helper.pid\nwait\n");
  svcctl::SteadyWaitClock clock;
  std::stop_source ending;
  // The helper waits up to 5 s for helper.pid, so the stop request arrives while the script hangs
  // in `wait`. It requests the stop even if the file never appears.
  std::thread stopper([&] {
    for (int i = 0; i < 500 && folder.Read("helper.pid").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ending.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  const Status result =
      ShellScriptRunner(clock, ending.get_token()).Run(folder.path() / "colgado.sh");
  stopper.join();
  // Under 5 s of real time shows the run ended on the request, not on the 180 s limit of the
  // steady clock.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(FailedWith(result, "colgado.sh se interrumpió porque el programa termina."));
  const pid_t pid = std::stoi(folder.Read("helper.pid"));
  for (int i = 0; i < 200 && Runs(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Runs(pid));
}

TEST(ShellScriptRunnerTest, AMissingScriptIsAFailure) {
  fixture::ScratchFolder folder;
  svcctl::SteadyWaitClock clock;
  // No script exists at this path. The result is a failure with code 2, and the second
  // "prepser.sh" in the message shows that the text written names the file it could not open.
  const Status ran = ShellScriptRunner(clock).Run(folder.path() / "prepser.sh");
  EXPECT_EQ(ran.kind(), Status::Kind::kFailed);
  const std::string& result = ran.message();
  EXPECT_EQ(result.rfind("prepser.sh terminó con el código 2: ", 0), 0u) << result;
  EXPECT_NE(result.find("prepser.sh"), result.rfind("prepser.sh"))
      << "names the file it could not open: " << result;
}

}  // namespace
}  // namespace tarv::setup_wizard
