/*
 * Tests SystemdServiceManager against FakeSystemd on a PrivateBus, which DBUS_SYSTEM_BUS_ADDRESS
 * points at. The cases cover finding a unit by its load state, mapping ActiveState to
 * ServiceState, the queued job id serving as checkpoint, refused and unknown requests, the manager
 * with no bus at all, and reading the program from ExecStart.
 */
#include "platform/svcctl/systemd_service_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/svcctl/fake_systemd.h"
#include "tests/platform/svcctl/private_bus.h"

namespace tarv::svcctl {
namespace {

using testing::FakeSystemd;
using testing::FakeUnit;
using testing::PrivateBus;

// A private bus with a fake systemd on it, which the manager under test takes for the system bus.
class SystemdServiceManagerTest : public ::testing::Test {
 protected:
  // Must run before the manager is built, as the environment variable has to point at the private
  // bus first; setenv is process-wide and stays set for later tests.
  void Serve(std::vector<FakeUnit> units) {
    ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.address().c_str(), 1);
    fake_ = std::make_unique<FakeSystemd>(bus_.address(), std::move(units));
    ASSERT_TRUE(fake_->ready());
  }

  // Members are destroyed in reverse order, so fake_ closes its connection before bus_ ends the
  // daemon.
  PrivateBus bus_;
  std::unique_ptr<FakeSystemd> fake_;
};

TEST_F(SystemdServiceManagerTest, AServiceExistsWhenSystemdFindsItsUnit) {
  Serve({{.name = "API_TARV_QORIN.service"},
         {.name = "MASKED.service", .load_state = "masked"},
         {.name = "BROKEN.service", .load_state = "bad-setting"}});
  SystemdServiceManager manager;
  // Masked and bad-setting units still exist; only the fake's "not-found" answer, given for OTHER,
  // counts as missing.
  EXPECT_TRUE(manager.Exists("API_TARV_QORIN"));
  EXPECT_TRUE(manager.Exists("MASKED"));
  EXPECT_TRUE(manager.Exists("BROKEN"));
  EXPECT_FALSE(manager.Exists("OTHER"));
  EXPECT_FALSE(
      manager.Exists("API_TARV_QORIN.service"));  // the unit suffix is the manager's to add
}

TEST_F(SystemdServiceManagerTest, ReadsTheStateFromTheUnitsActiveState) {
  struct Case {
    std::string active_state;
    std::optional<ServiceState> state;
  };
  const std::vector<Case> cases = {
      {"active", ServiceState::kRunning},
      {"reloading", ServiceState::kRunning},
      {"inactive", ServiceState::kStopped},
      {"failed", ServiceState::kStopped},
      {"activating", ServiceState::kStartPending},
      {"deactivating", ServiceState::kStopPending},
      {"maintenance", std::nullopt},
  };
  std::vector<FakeUnit> units;
  // Each unit is named after its state, so the query name picks out the case.
  for (const Case& c : cases)
    units.push_back({.name = c.active_state + ".service", .active_state = c.active_state});
  Serve(units);

  SystemdServiceManager manager;
  for (const Case& c : cases) {
    const std::optional<ServiceStatus> status = manager.Query(c.active_state);
    ASSERT_EQ(status.has_value(), c.state.has_value()) << c.active_state;
    if (!status) continue;
    EXPECT_EQ(status->state, *c.state) << c.active_state;
    // No job is queued, so the checkpoint is 0.
    EXPECT_EQ(status->checkpoint, 0u) << c.active_state;
    EXPECT_EQ(status->wait_hint, SystemdServiceManager::kPollInterval);
  }
  // OTHER resolves to the fake's not-found unit, whose default ActiveState "inactive" gives
  // kStopped.
  EXPECT_EQ(manager.Query("OTHER")->state,
            ServiceState::kStopped);  // as systemd answers for no unit
}

TEST_F(SystemdServiceManagerTest, TheQueuedJobIsTheCheckpointUntilItEnds) {
  Serve({{.name = "API_TARV_QORIN.service", .active_state = "active", .job_looks = 2}});
  SystemdServiceManager manager;
  const std::optional<std::uint32_t> job = manager.RequestStop("API_TARV_QORIN");
  ASSERT_TRUE(job.has_value());
  EXPECT_GT(*job, 0u);

  // The two pending reads match job_looks 2; the read after them ends the job in the fake.
  for (int look = 0; look < 2; ++look) {
    const std::optional<ServiceStatus> pending = manager.Query("API_TARV_QORIN");
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->state, ServiceState::kStopPending);
    EXPECT_EQ(pending->checkpoint, *job);
  }
  EXPECT_EQ(manager.Query("API_TARV_QORIN")->state, ServiceState::kStopped);
  // Once the job has ended, Job reads 0, and so does the checkpoint.
  EXPECT_EQ(manager.Query("API_TARV_QORIN")->checkpoint, 0u);

  const std::optional<std::uint32_t> start_job = manager.RequestStart("API_TARV_QORIN");
  ASSERT_TRUE(start_job.has_value());
  // Job ids grow across requests because the fake draws each from one counter.
  EXPECT_GT(*start_job, *job);
  EXPECT_EQ(manager.Query("API_TARV_QORIN")->state, ServiceState::kStartPending);
}

TEST_F(SystemdServiceManagerTest, ARefusedOrUnknownRequestGivesNothing) {
  Serve({{.name = "LOCKED.service", .active_state = "active", .refuses_requests = true}});
  SystemdServiceManager manager;
  EXPECT_FALSE(manager.RequestStop("LOCKED").has_value());
  EXPECT_FALSE(manager.RequestStart("LOCKED").has_value());
  // An unknown unit is a NoSuchUnit error, which also gives no job.
  EXPECT_FALSE(manager.RequestStop("OTHER").has_value());
  // The refused stop left the unit's state untouched.
  EXPECT_EQ(manager.Query("LOCKED")->state, ServiceState::kRunning);
}

TEST(SystemdServiceManagerWithoutBusTest, KnowsNoServiceAndRefusesEveryRequest) {
  // A socket path that cannot exist, so the manager's connection fails.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarv-no-bus", 1);
  SystemdServiceManager manager;
  EXPECT_FALSE(manager.Exists("API_TARV_QORIN"));
  EXPECT_FALSE(manager.Query("API_TARV_QORIN").has_value());
  EXPECT_FALSE(manager.RequestStop("API_TARV_QORIN").has_value());
  EXPECT_FALSE(manager.RequestStart("API_TARV_QORIN").has_value());
}

TEST_F(SystemdServiceManagerTest, TheInstalledProgramIsThePathItsUnitStarts) {
  // A path with a space in it must come back whole.
  Serve({{.name = "API_TARV_QORIN.service", .exec_start = "/opt/Servidor Qorin/APITarvQorin"},
         {.name = "NOCOMMAND.service"}});
  SystemdServiceManager manager;
  EXPECT_EQ(manager.InstalledProgram("API_TARV_QORIN"), "/opt/Servidor Qorin/APITarvQorin");
  // An empty ExecStart array gives no program.
  EXPECT_EQ(manager.InstalledProgram("NOCOMMAND"), std::nullopt);
  EXPECT_EQ(manager.InstalledProgram("OTHER"), std::nullopt);
}

}  // namespace
}  // namespace tarv::svcctl
