// A stand-in for systemd's manager object on a private bus, serving the calls a service manager
// makes.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

struct sd_bus;

namespace tarv::svcctl::testing {

// A unit as the fake holds it. A stop or start queues a job that runs for `job_looks` reads of
// ActiveState ("deactivating" or "activating" meanwhile, the job's id in Job) and then ends in
// "inactive" or in `start_ends_in`, with no job. With `job_looks` 0 the job has ended before the
// first look.
struct FakeUnit {
  std::string name;  // "NAME.service"
  std::string load_state = "loaded";
  std::string active_state = "inactive";
  int job_looks = 2;
  std::string start_ends_in = "active";
  bool refuses_requests = false;  // stop and start fail with "access denied"
  std::string exec_start = {};    // the program its ExecStart runs; empty: no command
};

// Owns the name "org.freedesktop.systemd1" on the bus at `address` and answers LoadUnit, StartUnit,
// StopUnit, the units' LoadState, ActiveState and Job and their services' ExecStart on a thread of
// its own. Any other unit name loads as "not-found". The units are only touched by that thread once
// the fake runs.
class FakeSystemd {
 public:
  FakeSystemd(const std::string& address, std::vector<FakeUnit> units);
  ~FakeSystemd();
  FakeSystemd(const FakeSystemd&) = delete;
  FakeSystemd& operator=(const FakeSystemd&) = delete;

  // False when the fake could not take its place on the bus.
  bool ready() const { return ready_; }

  // A unit with what the fake keeps of it.
  struct HeldUnit {
    FakeUnit unit;
    std::string path;
    std::uint32_t job = 0;
    int looks_left = 0;
    std::string ends_in = {};
  };

  // Used by the bus callbacks.
  HeldUnit* Find(const std::string& name);
  HeldUnit& NotFound() { return units_.back(); }
  std::uint32_t NextJob() { return ++last_job_; }

 private:
  void Serve();

  std::deque<HeldUnit> units_;  // stable addresses; the last one answers for unknown names
  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::uint32_t last_job_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread server_;
};

}  // namespace tarv::svcctl::testing
