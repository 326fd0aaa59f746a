// The wizard installing the real service program, with systemd's part played by stand-ins: the unit
// folder is a scratch folder and systemctl a script that notes its arguments.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "setup_wizard/install_files.h"
#include "tests/service/support/unit_doubles.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WizardWorld;
using testing::WriteFile;

TEST(WizardRealProgramTest, InstallsTheProgramFromAFolderWithBlanks) {
  WizardWorld world;
  // Puts the built service program into the wizard's folder as APITarvQorin, the file name the
  // unit's ExecStart is later expected to point at inside the destination.
  fs::copy_file(TARV_SERVICE_PROGRAM, world.wizard_folder / "APITarvQorin",
                fs::copy_options::overwrite_existing);
  const fs::path units = world.FolderNamed("units");
  fs::create_directory(units);
  WriteFile(world.FolderNamed("systemctl"),
            service::testing::SystemctlStandIn(world.scratch.path() / "runs.log", units), true);
  setenv("TARV_SYSTEMCTL", world.FolderNamed("systemctl").c_str(), 1);
  setenv("TARV_UNIT_DIR", units.c_str(), 1);
  // The service runs as an account that exists, so no account is made.
  setenv("TARV_SERVICE_USER", getpwuid(geteuid())->pw_name, 1);
  // Should the wizard try to add an account anyway, this tool exits with failure.
  setenv("TARV_USERADD", "/bin/false", 1);

  // The blank in this folder name is what the test is about: the checks below require ExecStart to
  // quote the program path, while WorkingDirectory stays unquoted.
  const fs::path destination = world.FolderNamed("Servidor Qorin");
  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  wizard.Paso2(destination.string(), "8080");
  wizard.Paso3("http://localhost");
  // Cleared right after the wizard's steps, so later tests in the same process do not inherit
  // these settings.
  for (const char* name : {"TARV_SYSTEMCTL", "TARV_UNIT_DIR", "TARV_SERVICE_USER", "TARV_USERADD"})
    unsetenv(name);

  EXPECT_TRUE(world.boxes.messages().empty()) << ::testing::PrintToString(world.boxes.messages());
  EXPECT_EQ(wizard.panel(), 4);
  const std::string unit = ReadFile(units / "API_TARV_QORIN.service");
  EXPECT_NE(unit.find("ExecStart=\"" + (destination / "APITarvQorin").string() + "\"\n"),
            std::string::npos)
      << unit;
  EXPECT_NE(unit.find("WorkingDirectory=" + destination.string() + "\n"), std::string::npos)
      << unit;
  // The exact list and order of calls is compared, so any further systemctl call, such as a start,
  // fails the test.
  EXPECT_EQ(world.Runs(),
            (std::vector<std::string>{"systemctl daemon-reload",
                                      "systemctl show --property=LoadState "
                                      "--property=WorkingDirectory --property=ExecStart "
                                      "API_TARV_QORIN.service",
                                      "systemctl enable API_TARV_QORIN.service"}));
}

}  // namespace
}  // namespace tarv::setup_wizard
