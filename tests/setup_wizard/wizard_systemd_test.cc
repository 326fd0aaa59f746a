// The wizard against this machine's own systemd, where systemd manages it: the real program
// installed into a folder of the build, started and stopped, and removed again.
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixtures/testing/installable_scratch_parent.h"
#include "fixtures/testing/loopback_port.h"
#include "platform/svcctl/systemd_service_manager.h"
#include "tests/setup_wizard/wizard_world.h"

extern char** environ;

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;
using testing::WizardWorld;

// The installed program, with its unit removed and its folder deleted at the end.
class Installation {
 public:
  explicit Installation(fs::path folder) : folder_(std::move(folder)) {}
  ~Installation() {
    std::string program = (folder_ / "APITarvQorin").string();
    std::string uninstall = "/UNINSTALL";
    char* argv[] = {program.data(), uninstall.data(), nullptr};
    pid_t pid = 0;
    if (fs::exists(program) &&
        posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0) {
      waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

TEST(WizardOnThisMachineTest, InstallsIntoAFolderThenStartsAndStopsTheService) {
  if (sd_booted() <= 0)
    GTEST_SKIP() << "systemd does not manage this machine (it is not process 1)";
  if (geteuid() != 0) GTEST_SKIP() << "registering a system service needs root";
  svcctl::SystemdServiceManager systemd;
  if (systemd.Exists(testing::kService)) {
    GTEST_SKIP()
        << "this machine has a service API_TARV_QORIN of its own, which the test leaves alone";
  }

  WizardWorld world;
  svcctl::SteadyWaitClock clock;
  world.wizard_services = &systemd;
  world.wizard_service_clock = &clock;
  fs::copy_file(TARV_SERVICE_PROGRAM, world.wizard_folder / "APITarvQorin",
                fs::copy_options::overwrite_existing);
  // Outside /tmp, which the service does not share; run as root, so that no account is made.
  const Installation installed(fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER) /
                               ("wizard systemd test " + std::to_string(getpid())));
  setenv("TARV_SERVICE_USER", "root", 1);

  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  EXPECT_EQ(wizard.existe_servicio(), 0);
  wizard.Paso2(installed.folder().string(), std::to_string(fixture::FreeLoopbackPort()));
  wizard.Paso3("http://localhost");
  wizard.Final();
  unsetenv("TARV_SERVICE_USER");
  EXPECT_TRUE(world.boxes.messages().empty()) << ::testing::PrintToString(world.boxes.messages());
  EXPECT_TRUE(wizard.ended());

  int existe_servicio = 0;
  EXPECT_TRUE(ServiceControl(systemd, clock).ServiceStop(testing::kService, existe_servicio));
  EXPECT_EQ(existe_servicio, 1);
}

}  // namespace
}  // namespace tarv::setup_wizard
