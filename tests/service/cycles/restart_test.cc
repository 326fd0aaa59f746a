// APITarvQorin killed, or stopped, while a post waits: after a restart every pending change reaches
// the platform.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/testing/loopback_port.h"
#include "tests/service/cycles/cycle_fixture.h"

extern char** environ;

namespace tarv::service::cycles {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using sorvel::MethodScript;

// Polls `condition` every 20 ms for at most `limit`.
bool Eventually(const std::function<bool()>& condition, milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// The service program in the test's program folder, with a short tick; killed with SIGKILL when it
// goes out of scope.
class ServiceRun {
 public:
  ServiceRun(const std::filesystem::path& program, const std::filesystem::path& ca_file) {
    std::vector<std::string> environment{"TARV_TICK_INTERVAL_MS=100", "TARV_CA_FILE=" + ca_file.string()};
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = 0;
  }
  ~ServiceRun() { Kill(); }

  bool started() const { return pid_ > 0; }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  void Terminate() { kill(pid_, SIGTERM); }

  // Waits at most `limit` for the program to end; its exit status, or -1 when it still runs.
  int WaitExit(milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid_ = 0;
};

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
    ServiceRun first(program, ca_file);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(Eventually([&] { return !Posts("Clientes").empty(); }, seconds(30)));
  }
  // The cycle had claimed all three; their events are still queued, to be given back.
  for (const int id : {2, 3, 101}) EXPECT_EQ(EventCount("CLIENTES", id), 1) << id;

  ServiceRun second(program, ca_file);
  ASSERT_TRUE(Eventually([&] { return Posts("Clientes").size() >= 4; }, seconds(30)));
  ASSERT_TRUE(Eventually([&] { return EventCount("CLIENTES", 2) + EventCount("CLIENTES", 3) +
                                          EventCount("CLIENTES", 101) == 0; },
                         seconds(30)));
  const auto posts = Posts("Clientes");
  EXPECT_NE(posts[1].xml.find("guila"), std::string::npos);
  EXPECT_NE(posts[2].xml.find("La Roca"), std::string::npos);
  EXPECT_NE(posts[3].xml.find("Cliente mayorista 101"), std::string::npos);
}

TEST_F(RestartTest, SigtermDuringATricklingPostEndsTheProgramSoonAndTheChangeIsSentAfterTheRestart) {
  const auto program = service_.program_folder() / "APITarvQorin";
  std::filesystem::copy_file(TARV_SERVICE_PROGRAM, program);
  std::ofstream(service_.program_folder() / "puerto.txt") << fixture::FreeLoopbackPort() << "\r\n";
  const auto ca_file = service_.program_folder() / "ca.pem";
  Queue("CLIENTES", 2);
  // A platform that sends a byte of its reply every second: never silent, never done.
  ReplyInTurn("Clientes", {MethodScript::Trickled(seconds(1), std::string(1000, 'O'))});

  {
    ServiceRun first(program, ca_file);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(Eventually([&] { return !Posts("Clientes").empty(); }, seconds(30)));
    std::this_thread::sleep_for(milliseconds(1500));  // mid-reply
    const auto asked = std::chrono::steady_clock::now();
    first.Terminate();
    EXPECT_EQ(first.WaitExit(seconds(5)), 0);
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - asked);
    RecordProperty("sigterm_to_exit_ms", std::to_string(took.count()));
    std::cout << "SIGTERM to exit during a trickling post: " << took.count() << " ms" << std::endl;
  }
  EXPECT_EQ(EventCount("CLIENTES", 2), 1);
  const std::vector<std::string> rows = LogTexts();
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows.back().find("the post was interrupted because the service is stopping"), std::string::npos)
      << rows.back();

  ServiceRun second(program, ca_file);
  ASSERT_TRUE(Eventually([&] { return Posts("Clientes").size() >= 2; }, seconds(30)));
  ASSERT_TRUE(Eventually([&] { return EventCount("CLIENTES", 2) == 0; }, seconds(30)));
  EXPECT_NE(Posts("Clientes")[1].xml.find("guila"), std::string::npos);
}

}  // namespace
}  // namespace tarv::service::cycles
