// prepser.sh as shipped beside the wizard, run against a stand-in systemctl.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/testing/scratch_folder.h"
#include "setup_wizard/install_files.h"
#include "setup_wizard/shell_script_runner.h"
#include "tests/service/support/status_checks.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;
using service::testing::FailedWith;
using service::testing::IsOk;

// Runs the shipped prepser.sh with a systemctl that notes its arguments and fails on
// `failing_command`.
Status RunPrepser(const fixture::ScratchFolder& folder, const std::string& failing_command) {
  // The script is copied beside the fake systemctl so it runs from the scratch folder, and the
  // runner then names it prepser.sh in any failure message, as the expected texts below show.
  fs::copy_file(TARV_PREPSER_SCRIPT, folder.path() / "prepser.sh");
  // The fake systemctl appends its whole argument list as one line to systemctl.log. When its
  // first argument equals failing_command, it writes a systemctl-like reason to stderr and exits
  // 4; otherwise it exits 0.
  testing::WriteFile(folder.path() / "systemctl",
                     "#!/bin/sh\necho \"$*\" >> " + ShellQuoted(folder.PathOf("systemctl.log")) +
                         "\n[ \"$1\" = " + ShellQuoted(failing_command) +
                         " ] && { echo \"Failed to $1 $2: Access denied\" >&2; exit 4; }\nexit 0\n",
                     true);
  // The shipped script reaches the fake through TARV_SYSTEMCTL. The variable is removed after the
  // run so no later test in the process inherits it.
  setenv("TARV_SYSTEMCTL", folder.PathOf("systemctl").c_str(), 1);
  svcctl::SteadyWaitClock clock;
  Status result = ShellScriptRunner(clock).Run(folder.path() / "prepser.sh");
  unsetenv("TARV_SYSTEMCTL");
  return result;
}

TEST(PrepserScriptTest, StopsThenDisablesTheService) {
  fixture::ScratchFolder folder;
  // "none" matches no systemctl subcommand, so every call succeeds and the log holds both calls in
  // the order the script made them.
  EXPECT_TRUE(IsOk(RunPrepser(folder, "none")));
  EXPECT_EQ(folder.Read("systemctl.log"),
            "stop API_TARV_QORIN.service\ndisable API_TARV_QORIN.service\n");
}

TEST(PrepserScriptTest, AFailedStopEndsItWithSystemctlsReason) {
  fixture::ScratchFolder folder;
  EXPECT_TRUE(FailedWith(
      RunPrepser(folder, "stop"),
      "prepser.sh terminó con el código 4: Failed to stop API_TARV_QORIN.service: Access "
      "denied"));
  // Only the stop line is logged: the script ends at the first failing call and never runs
  // disable.
  EXPECT_EQ(folder.Read("systemctl.log"), "stop API_TARV_QORIN.service\n");
}

}  // namespace
}  // namespace tarv::setup_wizard
