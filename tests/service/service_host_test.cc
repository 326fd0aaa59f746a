/*
 * Checks the order in which ServiceHost starts and stops parts, using parts that only record what
 * is asked of them in a shared list. Parts start in the order added, and the started ones stop in
 * reverse. A part that fails to start ends Run with 1, and later parts never start. Each test gets
 * its own temporary folder.
 */
#include "service/service_host.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarv::service {
namespace {

// Start returns `starts`, so a part can fail on demand. The list is held by reference and must
// outlive the part.
class RecordingPart : public ProcessPart {
 public:
  RecordingPart(std::string name, bool starts, std::vector<std::string>& events)
      : name_(std::move(name)), starts_(starts), events_(events) {}
  bool Start() override {
    events_.push_back("start " + name_);
    return starts_;
  }
  void Stop() override { events_.push_back("stop " + name_); }

 private:
  std::string name_;
  bool starts_;
  std::vector<std::string>& events_;
};

class ServiceHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarv-host-XXXXXX";
    // mkdtemp replaces the X's in `pattern` in place, so the folder path is read from it
    // afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  std::vector<std::string> events_;
};

TEST_F(ServiceHostTest, PartsStartInOrderAndStopInReverseOnceTheLoopEnds) {
  RecordingPart rest("rest", true, events_), other("other", true, events_);
  // The stop is requested before Run, so the hour-long interval never matters: Run returns 0 at
  // once, and no log_conexion.txt is written.
  ServiceHost host(folder_, std::chrono::hours(1));
  host.Add(rest);
  host.Add(other);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(host.Run(stop.get_token()), 0);
  EXPECT_EQ(events_,
            (std::vector<std::string>{"start rest", "start other", "stop other", "stop rest"}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "log_conexion.txt"));
}

TEST_F(ServiceHostTest, APartThatCannotStartEndsTheProgramWithFailure) {
  RecordingPart first("first", true, events_), failing("failing", false, events_),
      never("never", true, events_);
  ServiceHost host(folder_, std::chrono::milliseconds(1));
  host.Add(first);
  host.Add(failing);
  host.Add(never);
  std::stop_source running;
  EXPECT_EQ(host.Run(running.get_token()), 1);
  // "failing" is not stopped; only "first", which did start, is.
  EXPECT_EQ(events_, (std::vector<std::string>{"start first", "start failing", "stop first"}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "log_conexion.txt"));
}

}  // namespace
}  // namespace tarv::service
