// ServiceControl against the machine's own systemd, where it runs one (inside with-systemd, through
// scripts/systemd-tests).
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/svcctl/systemd_service_manager.h"
#include "platform/svcctl/wait_clock.h"
#include "setup_wizard/service_control.h"

// environ is declared so posix_spawnp can hand systemctl the test's own environment.
extern char** environ;

namespace tarv::setup_wizard {
namespace {

using svcctl::SystemdServiceManager;

// Runs systemctl with `arguments`; true when it succeeded.
bool Systemctl(std::vector<std::string> arguments) {
  // The vector is taken by value, so prepending the program name as argv[0] leaves the caller's
  // list untouched.
  arguments.insert(arguments.begin(), "systemctl");
  std::vector<char*> argv;
  // Each pointer points into a string owned by `arguments`, which outlives both the spawn and the
  // wait. The closing nullptr is the terminator posix_spawnp requires.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "systemctl", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A spawn that fails, a wait that returns another pid, an end by signal and a nonzero exit all
  // count as false.
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A unit whose file lies in a temporary folder, linked into systemd for the test's length.
class LinkedUnit {
 public:
  explicit LinkedUnit(const std::string& name) : name_(name) {
    std::string folder = (std::filesystem::temp_directory_path() / "tarv-unit-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer in place. If it fails, folder_ stays empty and
    // linked_ stays false, so the test's ASSERT stops it and the destructor removes no folder.
    if (mkdtemp(folder.data()) == nullptr) return;
    folder_ = folder;
    const std::filesystem::path file = folder_ / (name + ".service");
    std::ofstream(file)
        << "[Unit]\nDescription=Tarv service control test\n\n[Service]\nExecStart=/bin/sleep 600\n";
    // Because of &&, daemon-reload runs only when link succeeded, and linked_ is true only when
    // both did.
    linked_ = Systemctl({"link", file.string()}) && Systemctl({"daemon-reload"});
  }
  // The destructor stops, disables and reloads whatever happened before, ignoring each result. It
  // then removes the folder through an error_code overload, so a failed removal does not throw out
  // of the destructor.
  ~LinkedUnit() {
    Systemctl({"stop", name_ + ".service"});
    Systemctl({"disable", name_ + ".service"});
    Systemctl({"daemon-reload"});
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool linked() const { return linked_; }

 private:
  std::string name_;
  std::filesystem::path folder_;
  bool linked_ = false;
};

TEST(ServiceControlOnThisMachineTest, StartsAndStopsAUnitInstalledFromATemporaryFolder) {
  if (sd_booted() <= 0)
    GTEST_SKIP() << "systemd does not manage this machine (it is not process 1)";
  if (geteuid() != 0) GTEST_SKIP() << "installing a system unit needs root";
  // Clearing DBUS_SYSTEM_BUS_ADDRESS means the manager is not pointed at some other bus address
  // left in the environment, so it talks to the machine's systemd.
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");

  // The process id in the unit name keeps runs in different processes from sharing one unit.
  const std::string name = "tarv-svcctl-test-" + std::to_string(getpid());
  LinkedUnit unit(name);
  ASSERT_TRUE(unit.linked());

  SystemdServiceManager manager;
  svcctl::SteadyWaitClock clock;
  ServiceControl control(manager, clock);
  int existe_servicio = 0;
  EXPECT_TRUE(control.ServiceStart(name));
  EXPECT_FALSE(control.ServiceStart(name));  // it runs already
  EXPECT_TRUE(control.ServiceStop(name, existe_servicio));
  EXPECT_EQ(existe_servicio, 1);
  EXPECT_TRUE(control.ServiceStop(name, existe_servicio));  // stopped already
  // A unit name systemd does not know makes ServiceStop return false and reset existe_servicio to
  // 0, unlike the stop of an already stopped unit just above.
  EXPECT_FALSE(control.ServiceStop(name + "-absent", existe_servicio));
  EXPECT_EQ(existe_servicio, 0);
}

}  // namespace
}  // namespace tarv::setup_wizard
