/*
 * Runs real child processes through RunProgram and checks how each ending is reported: exit code,
 * signal, failure to start, time limit and stop request. The helpers start /bin/sh commands or
 * write a script that never ends. That script leaves a background helper behind, whose id is read
 * back to check that ending the run also ends what it started. The last two tests point
 * SystemctlManager and SystemAccounts at such scripts through environment variables, and check how
 * unit properties are parsed from what systemctl prints.
 */
#include "service/install/run_program.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "fixtures/testing/scratch_folder.h"
#include "service/install/service_accounts.h"
#include "service/systemd_manager.h"
#include "tests/service/support/unit_doubles.h"

namespace tarv::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using EndKind = ProgramEnd::Kind;
using testing::ReadFile;

ProgramCall Shell(const std::string& commands, const fs::path& folder = {}) {
  ProgramCall call;
  call.program = "/bin/sh";
  // With -c, sh reads `commands` as one script, so redirections, `exit` and `$$` work as in a
  // terminal.
  call.arguments = {"-c", commands};
  call.folder = folder;
  return call;
}

// Whether process `pid` still runs (a zombie has ended).
bool Runs(pid_t pid) {
  // Signal 0 only checks that the process exists. A process that is already reaped makes kill
  // fail, so it counts as ended.
  if (kill(pid, 0) != 0) return false;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The state letter follows ") " after the command name. Searching from the end copes with a name
  // that itself holds ')'. For example, in "123 (sh) Z" the ')' is at 7 and the 'Z' is at 9.
  const std::size_t state = stat.rfind(')');
  // Stat text that cannot be parsed counts as running, so Ends keeps waiting rather than passing
  // early.
  return state == std::string::npos || state + 2 >= stat.size() || stat[state + 2] != 'Z';
}

// Waits up to two seconds for process `pid` to end.
bool Ends(pid_t pid) {
  // 200 checks, 10 ms apart, give the two seconds.
  for (int i = 0; i < 200 && Runs(pid); ++i) std::this_thread::sleep_for(10ms);
  return !Runs(pid);
}

// A stand-in that never ends (it notes the id of the helper it started in "helper.pid"), as
// systemctl does when systemd does not answer.
void WriteHangingProgram(const fs::path& path, const fs::path& helper) {
  // The helper is `sleep 600` started in the background, so it is a grandchild of the runner.
  // `wait` keeps the script alive as long as the helper runs, and `$!` puts the helper's id in
  // `helper`.
  std::ofstream(path) << "#!/bin/sh\nsleep 600 &\necho $! > '" << helper.string() << "'\nwait\n";
  // Mode 0755 makes the script executable, since it is run directly and not through sh.
  fs::permissions(path, fs::perms(0755));
}

TEST(RunProgramTest, TellsHowAProgramEndedWithTheEndOfWhatItWrote) {
  struct Case {
    const char* commands;
    EndKind kind;
    int number;
    // A nullptr `text` marks a run expected to succeed; the Succeeded check compares against
    // exactly that.
    const char* text;  // nothing for a run that succeeded
  };
  // FailureText appends what the program wrote to stderr after a colon, as in the case that exits
  // with 4. With no output it names only the code. A signal is reported by its number, 15 for
  // TERM.
  const Case cases[] = {
      {"echo todo bien", EndKind::kExited, 0, nullptr},
      {"echo 'Failed to enable unit: Access denied' >&2; exit 4", EndKind::kExited, 4,
       "sh terminó con el código 4: Failed to enable unit: Access denied"},
      {"exit 1", EndKind::kExited, 1, "sh terminó con el código 1"},
      {"kill -TERM $$", EndKind::kSignalled, 15, "sh terminó por la señal 15"},
  };
  svcctl::SteadyWaitClock clock;
  for (const Case& c : cases) {
    const ProgramEnd end = RunProgram(Shell(c.commands), clock);
    EXPECT_EQ(end.kind, c.kind) << c.commands;
    EXPECT_EQ(end.number, c.number) << c.commands;
    EXPECT_EQ(end.Succeeded(), c.text == nullptr) << c.commands;
    if (c.text != nullptr) {
      EXPECT_EQ(FailureText("sh", end, 30s), c.text) << c.commands;
    }
  }
  // The program has no slash in its name and does not exist. The run ends as kNotStarted, and
  // FailureText states the system error in words.
  ProgramCall missing;
  missing.program = "no-existe-este-programa";
  const ProgramEnd end = RunProgram(missing, clock);
  EXPECT_EQ(end.kind, EndKind::kNotStarted);
  EXPECT_EQ(FailureText("no-existe-este-programa", end, 30s),
            "no se pudo ejecutar no-existe-este-programa: la carpeta o el archivo no existe");
}

TEST(RunProgramTest, AProgramThatDoesNotEndIsEndedAtItsTimeLimitWithWhatItStarted) {
  fixture::ScratchFolder folder;
  WriteHangingProgram(folder.path() / "colgado", folder.path() / "helper.pid");
  ProgramCall call;
  call.program = (folder.path() / "colgado").string();
  // The limit is 300 ms. own_process_group is set because the helper check at the end expects the
  // background sleep to end along with the script.
  call.time_limit = 300ms;
  call.own_process_group = true;
  svcctl::SteadyWaitClock clock;
  const auto start = std::chrono::steady_clock::now();
  const ProgramEnd end = RunProgram(call, clock);
  // Three seconds is far above the 300 ms limit yet far below the 600 s the script would sleep. A
  // run this short proves the limit cut it off.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(end.kind, EndKind::kTimedOut);
  // The limit from call.time_limit is written out in milliseconds, here 300.
  EXPECT_EQ(FailureText("colgado", end, call.time_limit),
            "colgado no terminó en 300 milisegundos y se detuvo.");
  // Ends allows up to two seconds for the helper to disappear, and a zombie counts as gone.
  EXPECT_TRUE(Ends(std::stoi(folder.Read("helper.pid"))));
}

TEST(RunProgramTest, AStopRequestEndsTheProgramAtOnce) {
  fixture::ScratchFolder folder;
  WriteHangingProgram(folder.path() / "colgado", folder.path() / "helper.pid");
  std::stop_source stop;
  ProgramCall call;
  call.program = (folder.path() / "colgado").string();
  call.own_process_group = true;
  // No time limit is set, so only the stop request can end this run. Another thread requests it
  // after 200 ms while RunProgram blocks.
  call.stop = stop.get_token();
  std::thread stopper([&] {
    std::this_thread::sleep_for(200ms);
    stop.request_stop();
  });
  svcctl::SteadyWaitClock clock;
  const auto start = std::chrono::steady_clock::now();
  const ProgramEnd end = RunProgram(call, clock);
  // The thread is joined before the checks so it never outlives `stop`, which it captures by
  // reference.
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  // kStopped, not kTimedOut, tells a stop request apart from a time limit.
  EXPECT_EQ(end.kind, EndKind::kStopped);
  EXPECT_TRUE(Ends(std::stoi(folder.Read("helper.pid"))));
}

// systemctl and useradd as "/INSTALL" runs them: a stand-in that hangs costs the time limit, not
// ever.
TEST(RunProgramTest, SystemctlAndUseraddThatHangAreEndedAtTheirTimeLimit) {
  fixture::ScratchFolder folder;
  // exec makes sleep replace the shell, so the process RunProgram started is the one that hangs.
  std::ofstream(folder.path() / "colgado") << "#!/bin/sh\nexec sleep 600\n";
  fs::permissions(folder.path() / "colgado", fs::perms(0755));
  setenv("TARV_SYSTEMCTL", (folder.path() / "colgado").c_str(), 1);
  setenv("TARV_USERADD", (folder.path() / "colgado").c_str(), 1);
  // The variables are removed right after these two objects are built. The calls below still reach
  // the hanging script, which shows the path is taken at construction. With 200 ms each, the three
  // calls fit well within five seconds.
  SystemctlManager systemd(200ms);
  SystemAccounts accounts(200ms);
  unsetenv("TARV_SYSTEMCTL");
  unsetenv("TARV_USERADD");

  const auto start = std::chrono::steady_clock::now();
  const Status reload = systemd.Systemctl({"daemon-reload"});
  EXPECT_FALSE(reload.ok());
  EXPECT_EQ(reload.message(), "systemctl no terminó en 200 milisegundos y se detuvo.");
  // UnitProperties also runs systemctl, so it too fails at the limit.
  EXPECT_FALSE(systemd.UnitProperties("API_TARV_QORIN.service", {"LoadState"}).ok());
  const Status user = accounts.EnsureSystemUser("no_existe_este_usuario", "/opt/ServidorQorin");
  EXPECT_FALSE(user.ok());
  // The user message is only searched for the limit text, since it may carry more around it.
  EXPECT_NE(user.message().find("no terminó en 200 milisegundos y se detuvo."), std::string::npos)
      << user.message();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(RunProgramTest, UnitPropertiesAreReadFromWhatSystemctlShows) {
  fixture::ScratchFolder folder;
  // The script records its arguments in "args". It then prints three properties: one with a blank
  // in its value, and one whose value holds '=' and ';'.
  std::ofstream(folder.path() / "systemctl")
      << "#!/bin/sh\necho \"$*\" > '" << folder.PathOf("args") << "'\n"
      << "printf 'LoadState=loaded\\nWorkingDirectory=/opt/Servidor Qorin\\nExecStart={ path=/opt/a=b ; x }\\n'\n";
  fs::permissions(folder.path() / "systemctl", fs::perms(0755));
  setenv("TARV_SYSTEMCTL", (folder.path() / "systemctl").c_str(), 1);
  SystemctlManager systemd;
  unsetenv("TARV_SYSTEMCTL");
  const auto values =
      systemd.UnitProperties("API_TARV_QORIN.service", {"LoadState", "WorkingDirectory"});
  ASSERT_TRUE(values.ok()) << values.status().message();
  // Each line is split at its first '=', so "/opt/a=b" stays whole in the value. ExecStart is
  // returned though it was not asked for, so every printed property comes back.
  EXPECT_EQ(*values,
            (std::map<std::string, std::string>{{"LoadState", "loaded"},
                                                {"WorkingDirectory", "/opt/Servidor Qorin"},
                                                {"ExecStart", "{ path=/opt/a=b ; x }"}}));
  // Each requested property becomes its own --property= argument, placed before the unit name.
  EXPECT_EQ(folder.Read("args"),
            "show --property=LoadState --property=WorkingDirectory API_TARV_QORIN.service\n");
}

}  // namespace
}  // namespace tarv::service
