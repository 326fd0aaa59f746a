/*
 * Serves a fake systemd manager on a D-Bus connection. The constructor registers the Manager
 * methods at the manager path and the Unit and Service properties at one path per unit, then a
 * thread of its own processes the bus. Method callbacks get the FakeSystemd as userdata, property
 * callbacks the HeldUnit. StartUnit and StopUnit set a target state and a count of looks; each
 * ActiveState read counts down and ends the job once the count is spent. Unknown names resolve to
 * a trailing not-found unit.
 */
#include "tests/platform/svcctl/fake_systemd.h"

#include <systemd/sd-bus.h>

namespace tarv::svcctl::testing {
namespace {

constexpr char kManagerPath[] = "/org/freedesktop/systemd1";

// Job object path from its id, e.g. 3 gives ".../job/3"; StartUnit's reply and the Job property
// build it the same way.
std::string JobPath(std::uint32_t job) {
  return "/org/freedesktop/systemd1/job/" + std::to_string(job);
}

// The unit tables are registered with the HeldUnit's address in units_ as userdata.
FakeSystemd::HeldUnit& UnitOf(void* userdata) {
  return *static_cast<FakeSystemd::HeldUnit*>(userdata);
}

int LoadUnit(sd_bus_message* call, void* userdata, sd_bus_error*) {
  auto& fake = *static_cast<FakeSystemd*>(userdata);
  const char* name = nullptr;
  if (sd_bus_message_read(call, "s", &name) < 0) return -EINVAL;
  FakeSystemd::HeldUnit* unit = fake.Find(name);
  // An unknown name still gets a path, the not-found unit's, so LoadUnit answers rather than
  // failing, and LoadState at that path reads "not-found".
  return sd_bus_reply_method_return(call, "o", (unit ? *unit : fake.NotFound()).path.c_str());
}

// StartUnit and StopUnit: queue the job, or end it at once when it takes no looks.
int QueueJob(sd_bus_message* call, FakeSystemd& fake, bool start, sd_bus_error* error) {
  const char* name = nullptr;
  const char* mode = nullptr;
  if (sd_bus_message_read(call, "ss", &name, &mode) < 0) return -EINVAL;
  FakeSystemd::HeldUnit* held = fake.Find(name);
  // Unlike LoadUnit, starting or stopping an unknown name is a NoSuchUnit error; sd_bus_error_setf
  // returns a negative value, so the call fails.
  if (held == nullptr)
    return sd_bus_error_setf(error, "org.freedesktop.systemd1.NoSuchUnit", "%s", name);
  FakeUnit& unit = held->unit;
  if (unit.refuses_requests)
    return sd_bus_error_set_const(error, SD_BUS_ERROR_ACCESS_DENIED, "refused");
  // NextJob pre-increments, so the first id is 1 and 0 is left to mean "no job".
  const std::uint32_t job = fake.NextJob();
  // A stop always ends in "inactive"; a start ends in the unit's configured state.
  held->ends_in = start ? unit.start_ends_in : "inactive";
  // With no looks the state changes at once and Job is not set, though the reply still carries a
  // fresh job path.
  if (unit.job_looks == 0) {
    unit.active_state = held->ends_in;
  } else {
    held->job = job;
    held->looks_left = unit.job_looks;
    unit.active_state = start ? "activating" : "deactivating";
  }
  return sd_bus_reply_method_return(call, "o", JobPath(job).c_str());
}

int StartUnit(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  return QueueJob(call, *static_cast<FakeSystemd*>(userdata), true, error);
}

int StopUnit(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  return QueueJob(call, *static_cast<FakeSystemd*>(userdata), false, error);
}

int GetLoadState(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                 void* userdata, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", UnitOf(userdata).unit.load_state.c_str());
}

// Each read of the state is one look; the job ends after its looks.
int GetActiveState(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                   void* userdata, sd_bus_error*) {
  FakeSystemd::HeldUnit& held = UnitOf(userdata);
  // Post-decrement: with looks_left 2, reads one and two find 2 and 1 and report the pending
  // state; read three finds 0 and ends the job in `ends_in`.
  if (held.job != 0 && held.looks_left-- == 0) {
    held.job = 0;
    held.unit.active_state = held.ends_in;
  }
  return sd_bus_message_append(reply, "s", held.unit.active_state.c_str());
}

int GetJob(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
           sd_bus_error*) {
  const FakeSystemd::HeldUnit& held = UnitOf(userdata);
  // Job is (id, path); with no job the pair is 0 and "/".
  return sd_bus_message_append(reply, "(uo)", held.job,
                               held.job != 0 ? JobPath(held.job).c_str() : "/");
}

// ExecStart: one command, its program alone, or none.
int GetExecStart(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                 void* userdata, sd_bus_error*) {
  const std::string& program = UnitOf(userdata).unit.exec_start;
  // The signature is systemd's ExecStart record: path, argv, ignore-failure flag, four timestamps,
  // pid, exit code and status.
  int result = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "(sasbttttuii)");
  if (result >= 0 && !program.empty()) {
    // The 1 is the element count that sd_bus_message_append takes for the "as" argv, whose only
    // entry is the program itself.
    result = sd_bus_message_append(reply, "(sasbttttuii)", program.c_str(), 1, program.c_str(), 0,
                                   UINT64_C(0), UINT64_C(0), UINT64_C(0), UINT64_C(0), 0u, 0, 0);
  }
  // The container is closed even when empty, so a unit with no program sends an empty array; an
  // earlier error is passed on instead.
  return result < 0 ? result : sd_bus_message_close_container(reply);
}

const sd_bus_vtable kManagerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("LoadUnit", "s", "o", LoadUnit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("StartUnit", "ss", "o", StartUnit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("StopUnit", "ss", "o", StopUnit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kUnitTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("LoadState", "s", GetLoadState, 0, 0),
    SD_BUS_PROPERTY("ActiveState", "s", GetActiveState, 0, 0),
    SD_BUS_PROPERTY("Job", "(uo)", GetJob, 0, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kServiceTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ExecStart", "a(sasbttttuii)", GetExecStart, 0, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

FakeSystemd::FakeSystemd(const std::string& address, std::vector<FakeUnit> units) {
  // The sentinel goes last, where NotFound takes it and Find never looks, so even an empty name
  // does not match it.
  units.push_back(FakeUnit{.name = "", .load_state = "not-found"});
  for (FakeUnit& unit : units) {
    // Paths are numbered by position, u0, u1 and so on, the sentinel taking the last number.
    units_.push_back(
        {std::move(unit), std::string(kManagerPath) + "/unit/u" + std::to_string(units_.size())});
  }
  // Any failing step returns with ready_ still false and no server thread started.
  if (sd_bus_new(&bus_) < 0) return;
  if (sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
      sd_bus_start(bus_) < 0 ||
      sd_bus_add_object_vtable(bus_, nullptr, kManagerPath, "org.freedesktop.systemd1.Manager",
                               kManagerTable, this) < 0) {
    return;
  }
  for (HeldUnit& held : units_) {
    // Both interfaces share the unit's path and its HeldUnit address; the deque is not resized
    // after this point, so those addresses hold.
    if (sd_bus_add_object_vtable(bus_, nullptr, held.path.c_str(), "org.freedesktop.systemd1.Unit",
                                 kUnitTable, &held) < 0 ||
        sd_bus_add_object_vtable(bus_, nullptr, held.path.c_str(),
                                 "org.freedesktop.systemd1.Service", kServiceTable, &held) < 0) {
      return;
    }
  }
  // The well-known name is taken last, after every object is registered.
  if (sd_bus_request_name(bus_, "org.freedesktop.systemd1", 0) < 0) return;
  ready_ = true;
  server_ = std::thread([this] { Serve(); });
}

FakeSystemd::~FakeSystemd() {
  // Set before the join, so Serve leaves its loop within one wait of at most 50 ms.
  stopping_ = true;
  if (server_.joinable()) server_.join();
  sd_bus_flush_close_unref(bus_);
}

FakeSystemd::HeldUnit* FakeSystemd::Find(const std::string& name) {
  // `i + 1` stops before the last entry, the not-found sentinel.
  for (std::size_t i = 0; i + 1 < units_.size(); ++i) {
    if (units_[i].unit.name == name) return &units_[i];
  }
  return nullptr;
}

void FakeSystemd::Serve() {
  while (!stopping_) {
    // A result of 0 means nothing was queued, so the thread waits up to 50,000 microseconds before
    // checking stopping_ again; a negative result ends the thread and the bus goes unanswered.
    const int processed = sd_bus_process(bus_, nullptr);
    if (processed < 0) return;
    if (processed == 0) sd_bus_wait(bus_, 50'000);
  }
}

}  // namespace tarv::svcctl::testing
