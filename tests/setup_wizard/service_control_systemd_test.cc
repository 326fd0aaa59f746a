// ServiceControl over the systemd service manager, against a fake systemd on a private bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/svcctl/manual_wait_clock.h"
#include "platform/svcctl/systemd_service_manager.h"
#include "setup_wizard/service_control.h"
#include "tests/platform/svcctl/fake_systemd.h"
#include "tests/platform/svcctl/private_bus.h"

namespace tarv::setup_wizard {
namespace {

using namespace std::chrono_literals;
using svcctl::ManualWaitClock;
using svcctl::SystemdServiceManager;
using svcctl::testing::FakeSystemd;
using svcctl::testing::FakeUnit;
using svcctl::testing::PrivateBus;

// Each test serves a single fake unit on a private dbus-daemon. Members are declared so that
// manager_ and clock_ exist before control_ binds references to them; reordering the fields would
// hand control_ unconstructed objects.
class ServiceControlOverFakeSystemdTest : public ::testing::Test {
 protected:
  void Serve(FakeUnit unit) {
    ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
    // The address is set before the fake starts and before any call on control_, so the systemd
    // manager talks to this private bus.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.address().c_str(), 1);
    fake_ = std::make_unique<FakeSystemd>(bus_.address(), std::vector<FakeUnit>{unit});
    ASSERT_TRUE(fake_->ready());
  }

  PrivateBus bus_;
  std::unique_ptr<FakeSystemd> fake_;
  SystemdServiceManager manager_;
  ManualWaitClock clock_;
  ServiceControl control_{manager_, clock_};
};

TEST_F(ServiceControlOverFakeSystemdTest, StopsARunningUnitPollingAtTheFixedInterval) {
  // The fake keeps a job on the unit for three looks, so the stop waits exactly three times, each
  // for the fixed kPollInterval rather than any hint.
  Serve({.name = "API_TARV_QORIN.service", .active_state = "active", .job_looks = 3});
  int existe_servicio = 0;
  EXPECT_TRUE(control_.ServiceStop("API_TARV_QORIN", existe_servicio));
  EXPECT_EQ(existe_servicio, 1);
  EXPECT_EQ(clock_.sleeps(),
            (std::vector<ManualWaitClock::duration>(3, SystemdServiceManager::kPollInterval)));
}

TEST_F(ServiceControlOverFakeSystemdTest, AnUnknownUnitIsAnAbsentService) {
  Serve({.name = "OTHER.service"});
  // existe_servicio starts at 1 so the test can see the stop set it to 0 for a unit the fake does
  // not serve.
  int existe_servicio = 1;
  EXPECT_FALSE(control_.ServiceStop("API_TARV_QORIN", existe_servicio));
  EXPECT_EQ(existe_servicio, 0);
}

TEST_F(ServiceControlOverFakeSystemdTest, StartsAStoppedUnit) {
  Serve({.name = "API_TARV_QORIN.service", .active_state = "failed", .job_looks = 2});
  EXPECT_TRUE(control_.ServiceStart("API_TARV_QORIN"));
  // Two looks that still find a job give two sleeps of kPollInterval on the manual clock before
  // the unit is found running.
  EXPECT_EQ(clock_.Elapsed(), 2 * SystemdServiceManager::kPollInterval);
}

TEST_F(ServiceControlOverFakeSystemdTest, AStartWhoseJobEndsInFailureEndsTheWait) {
  struct Case {
    int job_looks;
    std::size_t sleeps;
  };
  // The job ends before the first look, or after two looks; either way the wait stops once systemd
  // holds no job, far inside the longest wait.
  for (const Case c : {Case{0, 0}, Case{2, 3}}) {
    // Each case gets its own bus, fake, manager and clock, so no job or sleep carries over from
    // the previous case.
    PrivateBus bus;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    FakeSystemd fake(
        bus.address(),
        {{.name = "API_TARV_QORIN.service", .job_looks = c.job_looks, .start_ends_in = "failed"}});
    ASSERT_TRUE(fake.ready());
    SystemdServiceManager manager;
    ManualWaitClock clock;
    EXPECT_FALSE(ServiceControl(manager, clock).ServiceStart("API_TARV_QORIN")) << c.job_looks;
    // With job_looks 0 the start fails without any sleep; with job_looks 2 it fails after three
    // sleeps. In both cases it does not wait out the longest wait.
    EXPECT_EQ(clock.sleeps().size(), c.sleeps) << c.job_looks;
  }
}

}  // namespace
}  // namespace tarv::setup_wizard
