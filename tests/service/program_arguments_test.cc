/*
 * Checks that ParseProgramArguments picks the action and the silent flag from the command-line
 * switches.
 */
#include "service/program_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarv::service {
namespace {

TEST(ProgramArgumentsTest, SwitchesInAnyCaseAfterSlashOrDash) {
  struct Case {
    std::vector<const char*> argv;
    ProgramAction action;
    bool silent;
  };
  // Switches match whole words in any case after a slash or dash. A bare word or a longer word is
  // ignored and the service runs, and when both switches appear, install is chosen.
  const Case cases[] = {
      {{"APITarvQorin"}, ProgramAction::kRunService, false},
      {{"APITarvQorin", "/INSTALL"}, ProgramAction::kInstall, false},
      {{"APITarvQorin", "-install", "/silent"}, ProgramAction::kInstall, true},
      {{"APITarvQorin", "/UNINSTALL"}, ProgramAction::kUninstall, false},
      {{"APITarvQorin", "/Uninstall", "-SILENT"}, ProgramAction::kUninstall, true},
      {{"APITarvQorin", "/UNINSTALL", "/INSTALL"}, ProgramAction::kInstall, false},
      {{"APITarvQorin", "INSTALL"}, ProgramAction::kRunService, false},
      {{"APITarvQorin", "/INSTALLX"}, ProgramAction::kRunService, false},
  };
  for (const auto& c : cases) {
    // The first argv entry is the program name and is passed along with the count, in the form
    // main receives them.
    const ProgramArguments arguments =
        ParseProgramArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(arguments.action, c.action) << c.argv.back();
    EXPECT_EQ(arguments.silent, c.silent) << c.argv.back();
  }
}

}  // namespace
}  // namespace tarv::service
