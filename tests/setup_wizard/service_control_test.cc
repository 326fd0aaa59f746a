/*
 * Tests ServiceControl's stop, start and program lookup against a ScriptedServiceManager, which
 * answers each status query with the next status of its script, and a ManualWaitClock that records
 * each sleep instead of waiting. A script also says whether requests are accepted, which
 * checkpoint a request reports and which program is installed. Each test checks the result,
 * existe_servicio, the counts of requests and queries, and the recorded sleeps. Together they pin
 * down the wait loop: it sleeps by each status's hint, is bounded by kLongestWait, and ends early
 * on a falling checkpoint, a failed query or a stop request.
 */
#include "setup_wizard/service_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/svcctl/manual_wait_clock.h"
#include "platform/svcctl/scripted_service_manager.h"

namespace tarv::setup_wizard {
namespace {

using namespace std::chrono_literals;
using svcctl::ManualWaitClock;
using svcctl::ScriptedServiceManager;
using svcctl::ServiceState;
using svcctl::ServiceStatus;
using Script = ScriptedServiceManager::Script;

// The only name the scripted manager answers to; any other name, such as "OTHER", is an absent
// service.
constexpr char kService[] = "API_TARV_QORIN";

// Checkpoint and wait hint default to zero, so Status(state) is a status with no progress and no
// hint.
ServiceStatus Status(ServiceState state, std::uint32_t checkpoint = 0,
                     std::chrono::milliseconds hint = 0ms) {
  return {state, checkpoint, hint};
}

const ServiceStatus kStopped = Status(ServiceState::kStopped);
const ServiceStatus kRunning = Status(ServiceState::kRunning);

// One stop or start against a scripted service, with what it did to the service and the clock.
struct Attempt {
  // Fields initialize in declaration order, manager then clock then control, and control keeps
  // references to the first two, so the fields must stay in this order.
  explicit Attempt(Script script) : manager(kService, std::move(script)), control(manager, clock) {}

  ScriptedServiceManager manager;
  ManualWaitClock clock;
  ServiceControl control;
  // existe_servicio starts at -1 so a test can tell that Stop wrote it.
  int existe_servicio = -1;

  bool Stop() { return control.ServiceStop(kService, existe_servicio); }
  bool Start() { return control.ServiceStart(kService); }
};

TEST(ServiceControlTest, AnAbsentServiceNeitherStopsNorStarts) {
  ScriptedServiceManager manager;
  ManualWaitClock clock;
  ServiceControl control(manager, clock);
  int existe_servicio = 1;
  EXPECT_FALSE(control.ServiceStop(kService, existe_servicio));
  EXPECT_EQ(existe_servicio, 0);
  EXPECT_FALSE(control.ServiceStart(kService));
  EXPECT_TRUE(clock.sleeps().empty());
}

TEST(ServiceControlTest, AnAlreadyStoppedServiceCountsAsStopped) {
  // Whether or not the manager accepts the request, a status already stopped counts as success
  // after one request and one query, with no sleep.
  for (const bool accepts : {true, false}) {
    Attempt run({.statuses = {kStopped}, .accepts_requests = accepts});
    EXPECT_TRUE(run.Stop()) << "request accepted: " << accepts;
    EXPECT_EQ(run.existe_servicio, 1);
    EXPECT_EQ(run.manager.stop_requests(), 1);
    EXPECT_EQ(run.manager.queries(), 1);
    EXPECT_TRUE(run.clock.sleeps().empty());
  }
}

TEST(ServiceControlTest, ARefusedStopOfARunningServiceFails) {
  Attempt run({.statuses = {kRunning}, .accepts_requests = false});
  EXPECT_FALSE(run.Stop());
  EXPECT_EQ(run.existe_servicio, 1);
  EXPECT_TRUE(run.clock.sleeps().empty());
}

TEST(ServiceControlTest, WaitsOutTheHintsUntilTheServiceStops) {
  Attempt run({.statuses = {Status(ServiceState::kStopPending, 1, 500ms),
                            Status(ServiceState::kStopPending, 2, 700ms),
                            Status(ServiceState::kStopPending, 2, 300ms), kStopped}});
  EXPECT_TRUE(run.Stop());
  EXPECT_EQ(run.existe_servicio, 1);
  EXPECT_EQ(run.manager.queries(), 4);
  // Each sleep equals the hint of the pending status just read: 500, 700, 300 ms. The checkpoint
  // goes 1, 2, 2; a checkpoint that stays the same does not end the wait.
  EXPECT_EQ(run.clock.sleeps(), (std::vector<ManualWaitClock::duration>{500ms, 700ms, 300ms}));
}

TEST(ServiceControlTest, WaitsUntilTheServiceRunsAfterAStart) {
  Attempt run({.statuses = {kStopped, Status(ServiceState::kStopped, 7, 200ms),
                            Status(ServiceState::kStartPending, 7, 200ms), kRunning},
               .request_checkpoint = 7});
  EXPECT_TRUE(run.Start());
  EXPECT_EQ(run.manager.start_requests(), 1);
  // The statuses are read as before the start, then stopped with checkpoint 7, then pending, then
  // running. A stopped status whose checkpoint equals the request's 7 keeps the wait going, unlike
  // the one below it in AStartThatEndsStoppedFailsAtOnce. The two 200 ms hints add up to 400 ms.
  EXPECT_EQ(run.clock.Elapsed(), 400ms);
}

TEST(ServiceControlTest, GivesUpOnAServiceThatNeverStopsAfterTheLongestWait) {
  struct Case {
    std::chrono::milliseconds hint;
    std::size_t sleeps;
  };
  // The last sleep is cut to the time left, so the wait never runs past the bound.
  const Case cases[] = {{1000ms, 90}, {7000ms, 13}, {120000ms, 1}};
  for (const Case& c : cases) {
    Attempt run({.statuses = {Status(ServiceState::kStopPending, 1, c.hint)}});
    EXPECT_FALSE(run.Stop()) << c.hint.count();
    EXPECT_EQ(run.existe_servicio, 1);
    EXPECT_EQ(run.clock.Elapsed(), ServiceControl::kLongestWait) << c.hint.count();
    EXPECT_EQ(run.clock.sleeps().size(), c.sleeps) << c.hint.count();
  }
}

TEST(ServiceControlTest, TakesOneLastLookWhenTheLongestWaitIsOver) {
  // After sleeping the whole bound, the wait queries once more, and the stopped status read then
  // still makes the stop succeed.
  Attempt run({.statuses = {Status(ServiceState::kStopPending, 1, 120s), kStopped}});
  EXPECT_TRUE(run.Stop());
  EXPECT_EQ(run.clock.Elapsed(), ServiceControl::kLongestWait);
}

TEST(ServiceControlTest, AFallingCheckpointEndsTheWait) {
  struct Case {
    const char* what;
    Script script;
    int queries;
  };
  // The first case ends at the third query because the checkpoint falls from 4 to 0, even though
  // the next status would be stopped. The second ends at the first query because 0 is below the
  // request's checkpoint of 57.
  const Case cases[] = {
      {"falls between two looks",
       {.statuses = {Status(ServiceState::kStopPending, 3, 100ms),
                     Status(ServiceState::kStopPending, 4, 100ms),
                     Status(ServiceState::kRunning, 0, 100ms), kStopped}},
       3},
      {"falls below the request's own",
       {.statuses = {Status(ServiceState::kRunning, 0, 100ms), kStopped}, .request_checkpoint = 57},
       1},
  };
  for (const Case& c : cases) {
    Attempt run(c.script);
    EXPECT_FALSE(run.Stop()) << c.what;
    EXPECT_EQ(run.existe_servicio, 1) << c.what;
    EXPECT_EQ(run.manager.queries(), c.queries) << c.what;
  }
}

TEST(ServiceControlTest, AStartThatEndsStoppedFailsAtOnce) {
  Attempt run(
      {.statuses = {kStopped, Status(ServiceState::kStopped, 0, 250ms)}, .request_checkpoint = 12});
  EXPECT_FALSE(run.Start());
  EXPECT_TRUE(run.clock.sleeps().empty());
}

TEST(ServiceControlTest, AFailingLookEndsTheWaitWithTheLastKnownState) {
  Attempt stop(
      {.statuses = {Status(ServiceState::kStopPending, 1, 100ms), std::nullopt, kStopped}});
  EXPECT_FALSE(stop.Stop());
  EXPECT_EQ(stop.existe_servicio, 1);
  EXPECT_EQ(stop.manager.queries(), 2);

  // Even a failure at the very first query after the request ends the stop as failed, with
  // existe_servicio 1.
  Attempt first_look({.statuses = {std::nullopt, kStopped}});
  EXPECT_FALSE(first_look.Stop());
  EXPECT_EQ(first_look.existe_servicio, 1);
}

TEST(ServiceControlTest, OnlyAStoppedServiceIsStarted) {
  for (const ServiceState state :
       {ServiceState::kRunning, ServiceState::kStartPending, ServiceState::kStopPending}) {
    // A start is requested only from a stopped status; any other state fails without sending a
    // request.
    Attempt run({.statuses = {Status(state), kRunning}});
    EXPECT_FALSE(run.Start()) << static_cast<int>(state);
    EXPECT_EQ(run.manager.start_requests(), 0);
  }
  // A refused start is still sent once before it fails.
  Attempt refused({.statuses = {kStopped}, .accepts_requests = false});
  EXPECT_FALSE(refused.Start());
  EXPECT_EQ(refused.manager.start_requests(), 1);
}

TEST(ServiceControlTest, AWaitHintOfZeroLooksAgainAtOnce) {
  Attempt run(
      {.statuses = {Status(ServiceState::kStopPending, 1), Status(ServiceState::kStopPending, 2),
                    Status(ServiceState::kStopPending, 3), kStopped}});
  EXPECT_TRUE(run.Stop());
  EXPECT_EQ(run.manager.queries(), 4);
  // Hints of zero make each look follow at once: four queries and no time elapsed on the clock.
  EXPECT_EQ(run.clock.Elapsed(), ManualWaitClock::duration::zero());
}

// The wizard is ending: a wait that a stop request follows takes no further look nor sleep.
TEST(ServiceControlTest, AStopRequestEndsTheWaitAtTheNextLook) {
  ScriptedServiceManager manager(
      kService,
      {.statuses = {Status(ServiceState::kStopPending, 1, 250ms)}, .request_checkpoint = 1});
  ManualWaitClock clock;
  std::stop_source ending;
  // The third argument is the stop token the wait checks.
  ServiceControl control(manager, clock, ending.get_token());
  // The stop is requested before ServiceStop runs. The service is still found and asked to stop
  // (existe_servicio 1), but the wait ends before any sleep.
  ending.request_stop();
  int existe_servicio = 0;
  EXPECT_FALSE(control.ServiceStop(kService, existe_servicio));
  EXPECT_EQ(existe_servicio, 1);
  EXPECT_TRUE(clock.sleeps().empty());
}

TEST(ServiceControlTest, TellsTheProgramTheManagerRunsForTheService) {
  ScriptedServiceManager manager(
      kService, {.statuses = {kRunning}, .program = "/opt/ServidorQorin/APITarvQorin"});
  ManualWaitClock clock;
  ServiceControl control(manager, clock);
  // InstalledProgram gives the program the manager reports for a known service and std::nullopt
  // for an unknown one.
  EXPECT_EQ(control.InstalledProgram(kService),
            std::filesystem::path("/opt/ServidorQorin/APITarvQorin"));
  EXPECT_EQ(control.InstalledProgram("OTHER"), std::nullopt);
}

}  // namespace
}  // namespace tarv::setup_wizard
