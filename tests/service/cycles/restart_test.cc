// APITarvQorin killed, or stopped, while a post waits: after a restart every pending change reaches
// the platform.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "fixtures/testing/loopback_port.h"
#include "tests/service/cycles/cycle_fixture.h"
#include "tests/service/support/program_run.h"

namespace tarv::service::cycles {
namespace {

using sorvel::MethodScript;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::Eventually;
using testing::ProgramRun;

// The service program in the test's program folder, with a short tick, trusting the platform's
// certificate authority in `ca_file`.
ProgramRun StartService(const std::filesystem::path& program,
                        const std::filesystem::path& ca_file) {
  return ProgramRun(program, {}, {"TARV_TICK_INTERVAL_MS=100", "TARV_CA_FILE=" + ca_file.string()},
                    program.parent_path());
}

using RestartTest = CycleTest;

TEST_F(RestartTest, KillDuringAPostLosesNoChange) {
  const auto program = service_.program_folder() / "APITarvQorin";
  std::filesystem::copy_file(TARV_SERVICE_PROGRAM, program);
  std::ofstream(service_.program_folder() / "puerto.txt") << fixture::FreeLoopbackPort() << "\r\n";
  const auto ca_file = service_.program_folder() / "ca.pem";
  for (const int id : {2, 3, 101}) Queue("CLIENTES", id);
  // The first post of a customer never gets its answer.
  ReplyInTurn("Clientes", {MethodScript::Delayed(seconds(30))});

  {
    ProgramRun first = StartService(program, ca_file);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(Eventually([&] { return !Posts("Clientes").empty(); }, seconds(30)));
  }
  // The cycle had claimed all three; their events are still queued, to be given back.
  for (const int id : {2, 3, 101}) EXPECT_EQ(EventCount("CLIENTES", id), 1) << id;

  ProgramRun second = StartService(program, ca_file);
  ASSERT_TRUE(Eventually([&] { return Posts("Clientes").size() >= 4; }, seconds(30)));
  ASSERT_TRUE(Eventually(
      [&] {
        return EventCount("CLIENTES", 2) + EventCount("CLIENTES", 3) +
                   EventCount("CLIENTES", 101) ==
               0;
      },
      seconds(30)));
  const auto posts = Posts("Clientes");
  EXPECT_NE(posts[1].xml.find("guila"), std::string::npos);
  EXPECT_NE(posts[2].xml.find("La Roca"), std::string::npos);
  EXPECT_NE(posts[3].xml.find("Cliente mayorista 101"), std::string::npos);
}

TEST_F(
    RestartTest,
    SigtermDuringATricklingPostEndsTheProgramSoonWithoutAnErrorRowAndTheChangeIsSentAfterTheRestart) {
  const auto program = service_.program_folder() / "APITarvQorin";
  std::filesystem::copy_file(TARV_SERVICE_PROGRAM, program);
  std::ofstream(service_.program_folder() / "puerto.txt") << fixture::FreeLoopbackPort() << "\r\n";
  const auto ca_file = service_.program_folder() / "ca.pem";
  Queue("CLIENTES", 2);
  // A platform that sends a byte of its reply every second: never silent, never done.
  ReplyInTurn("Clientes", {MethodScript::Trickled(seconds(1), std::string(1000, 'O'))});

  {
    ProgramRun first = StartService(program, ca_file);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(Eventually([&] { return !Posts("Clientes").empty(); }, seconds(30)));
    std::this_thread::sleep_for(milliseconds(1500));  // mid-reply
    const auto asked = std::chrono::steady_clock::now();
    first.Terminate();
    EXPECT_EQ(first.WaitExit(seconds(5)), 0);
    const auto took =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - asked);
    RecordProperty("sigterm_to_exit_ms", std::to_string(took.count()));
    std::cout << "SIGTERM to exit during a trickling post: " << took.count() << " ms" << std::endl;
  }
  EXPECT_EQ(EventCount("CLIENTES", 2), 1);
  // A stop is no failure: the customer's post leaves no row at all.
  for (const std::string& row : LogTexts())
    EXPECT_EQ(row.find("Error general"), std::string::npos) << row;

  ProgramRun second = StartService(program, ca_file);
  ASSERT_TRUE(Eventually([&] { return Posts("Clientes").size() >= 2; }, seconds(30)));
  ASSERT_TRUE(Eventually([&] { return EventCount("CLIENTES", 2) == 0; }, seconds(30)));
  EXPECT_NE(Posts("Clientes")[1].xml.find("guila"), std::string::npos);
}

}  // namespace
}  // namespace tarv::service::cycles
