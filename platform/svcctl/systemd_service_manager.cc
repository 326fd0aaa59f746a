/*
 * Drives systemd's system instance over D-Bus for the ServiceManager interface. Bus() opens the
 * connection lazily and reopens it once it is lost. Each public call first resolves the service to
 * a unit object path with the manager's LoadUnit. It then reads unit properties (LoadState, Job,
 * ActiveState, ExecStart) from that path, or asks the manager to queue a stop or start job. A
 * failed connection, call or read gives false or nullopt, not an exception. Exists, Query and
 * InstalledProgram use bus_ directly, because UnitPath only succeeds once Bus() has returned an
 * open bus.
 */
#include "platform/svcctl/systemd_service_manager.h"

#include <systemd/sd-bus.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tarv::svcctl {
namespace {

constexpr char kDestination[] = "org.freedesktop.systemd1";
constexpr char kManagerPath[] = "/org/freedesktop/systemd1";
constexpr char kManagerInterface[] = "org.freedesktop.systemd1.Manager";
constexpr char kUnitInterface[] = "org.freedesktop.systemd1.Unit";
constexpr char kServiceInterface[] = "org.freedesktop.systemd1.Service";
// ExecStart: per command its path, its arguments, whether failure is ignored, four times and the
// process id and status of its last run.
constexpr char kCommands[] = "a(sasbttttuii)";
// The element type of kCommands, used to enter the array; kCommandFields is the same struct
// without parentheses, used to enter the struct itself.
constexpr char kCommand[] = "(sasbttttuii)";
constexpr char kCommandFields[] = "sasbttttuii";

// A manager that does not answer within this time counts as failed; the caller's wait stays
// bounded.
constexpr std::uint64_t kCallTimeoutMicroseconds = 5'000'000;

// Holds the error that a bus call may fill in and frees it at scope exit, whether the call failed
// or not.
class BusError {
 public:
  ~BusError() { sd_bus_error_free(&error_); }
  sd_bus_error* get() { return &error_; }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// Deleter for strings that the bus hands over in malloc'd memory.
struct FreeText {
  void operator()(char* text) const { std::free(text); }
};

std::string UnitName(const std::string& service) { return service + ".service"; }

// A string property of the unit at `path`.
std::optional<std::string> UnitText(sd_bus* bus, const std::string& path, const char* property) {
  BusError error;
  char* raw = nullptr;
  if (sd_bus_get_property_string(bus, kDestination, path.c_str(), kUnitInterface, property,
                                 error.get(), &raw) < 0) {
    return std::nullopt;
  }
  // The caller owns the returned string; wrapping it frees it after the copy below.
  std::unique_ptr<char, FreeText> text(raw);
  return std::string(text.get());
}

// The id of the job at `path` ("/org/freedesktop/systemd1/job/ID"); 0 when the path holds none.
std::uint32_t JobIdOf(std::string_view path) {
  // rfind gives npos when there is no '/', and npos + 1 wraps to 0, so the whole text is parsed.
  // Example: ".../job/42" gives 42. from_chars leaves value at 0 when the last part is not a
  // number.
  const std::string_view id = path.substr(path.rfind('/') + 1);
  std::uint32_t value = 0;
  std::from_chars(id.data(), id.data() + id.size(), value);
  return value;
}

std::optional<ServiceState> StateOf(std::string_view active_state) {
  struct Entry {
    std::string_view active_state;
    ServiceState state;
  };
  // An ActiveState missing from this table makes StateOf return nullopt, and Query passes that on
  // as a failed query.
  static constexpr Entry kStates[] = {
      {"active", ServiceState::kRunning},          {"reloading", ServiceState::kRunning},
      {"inactive", ServiceState::kStopped},        {"failed", ServiceState::kStopped},
      {"activating", ServiceState::kStartPending}, {"deactivating", ServiceState::kStopPending},
  };
  for (const Entry& entry : kStates) {
    if (entry.active_state == active_state) return entry.state;
  }
  return std::nullopt;
}

}  // namespace

void SystemdServiceManager::BusClose::operator()(sd_bus* bus) const {
  sd_bus_flush_close_unref(bus);
}

SystemdServiceManager::SystemdServiceManager() = default;

SystemdServiceManager::~SystemdServiceManager() = default;

sd_bus* SystemdServiceManager::Bus() {
  // A connection that is no longer open is dropped so that the block below opens a fresh one.
  if (bus_ && sd_bus_is_open(bus_.get()) <= 0) bus_.reset();
  if (!bus_) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return nullptr;
    bus_.reset(bus);
    // Applies to every later method call and property read on this connection.
    sd_bus_set_method_call_timeout(bus, kCallTimeoutMicroseconds);
  }
  return bus_.get();
}

std::optional<std::string> SystemdServiceManager::UnitPath(const std::string& service) {
  sd_bus* bus = Bus();
  if (bus == nullptr) return std::nullopt;
  BusError error;
  sd_bus_message* raw = nullptr;
  // The path returned here does not by itself show that the unit exists; callers that care check
  // LoadState.
  if (sd_bus_call_method(bus, kDestination, kManagerPath, kManagerInterface, "LoadUnit",
                         error.get(), &raw, "s", UnitName(service).c_str()) < 0) {
    return std::nullopt;
  }
  Message reply(raw);
  const char* path = nullptr;
  // The path points into the reply, so it is copied before the reply is released at scope exit.
  if (sd_bus_message_read(reply.get(), "o", &path) < 0) return std::nullopt;
  return std::string(path);
}

bool SystemdServiceManager::Exists(const std::string& service) {
  const std::optional<std::string> path = UnitPath(service);
  if (!path) return false;
  const std::optional<std::string> load_state = UnitText(bus_.get(), *path, "LoadState");
  return load_state && *load_state != "not-found";
}

std::optional<std::uint32_t> SystemdServiceManager::QueueJob(const char* method,
                                                             const std::string& service) {
  sd_bus* bus = Bus();
  if (bus == nullptr) return std::nullopt;
  BusError error;
  sd_bus_message* raw = nullptr;
  // Job mode "replace" lets the new job take the place of a conflicting job already queued for the
  // unit.
  if (sd_bus_call_method(bus, kDestination, kManagerPath, kManagerInterface, method, error.get(),
                         &raw, "ss", UnitName(service).c_str(), "replace") < 0) {
    return std::nullopt;
  }
  Message reply(raw);
  const char* job = nullptr;
  if (sd_bus_message_read(reply.get(), "o", &job) < 0) return std::nullopt;
  // The reply is a job object path, and only its trailing id is kept.
  return JobIdOf(job);
}

std::optional<std::uint32_t> SystemdServiceManager::RequestStop(const std::string& service) {
  return QueueJob("StopUnit", service);
}

std::optional<std::uint32_t> SystemdServiceManager::RequestStart(const std::string& service) {
  return QueueJob("StartUnit", service);
}

std::optional<ServiceStatus> SystemdServiceManager::Query(const std::string& service) {
  const std::optional<std::string> path = UnitPath(service);
  if (!path) return std::nullopt;

  // The job first, then the state: a job that ends between the two reads leaves the state it ended
  // in, and the next look sees the job gone.
  BusError error;
  sd_bus_message* raw = nullptr;
  // Job is a struct of the job id and the job path; the id is 0 when the unit has no job.
  if (sd_bus_get_property(bus_.get(), kDestination, path->c_str(), kUnitInterface, "Job",
                          error.get(), &raw, "(uo)") < 0) {
    return std::nullopt;
  }
  Message reply(raw);
  std::uint32_t job = 0;
  const char* job_path = nullptr;
  if (sd_bus_message_read(reply.get(), "(uo)", &job, &job_path) < 0) return std::nullopt;

  const std::optional<std::string> active_state = UnitText(bus_.get(), *path, "ActiveState");
  if (!active_state) return std::nullopt;
  const std::optional<ServiceState> state = StateOf(*active_state);
  if (!state) return std::nullopt;
  // The job id becomes the checkpoint and the fixed poll interval becomes the wait hint.
  return ServiceStatus{*state, job, kPollInterval};
}

std::optional<std::string> SystemdServiceManager::InstalledProgram(const std::string& service) {
  const std::optional<std::string> path = UnitPath(service);
  if (!path) return std::nullopt;
  // A unit without a file still has a path, so its LoadState is checked before ExecStart is read
  // from the Service interface.
  const std::optional<std::string> load_state = UnitText(bus_.get(), *path, "LoadState");
  if (!load_state || *load_state == "not-found") return std::nullopt;
  BusError error;
  sd_bus_message* raw = nullptr;
  if (sd_bus_get_property(bus_.get(), kDestination, path->c_str(), kServiceInterface, "ExecStart",
                          error.get(), &raw, kCommands) < 0) {
    return std::nullopt;
  }
  Message reply(raw);
  const char* program = nullptr;
  // Enters the array and then its first struct, so that only the first command's path is read; an
  // empty ExecStart, or an empty path, gives nullopt.
  if (sd_bus_message_enter_container(reply.get(), SD_BUS_TYPE_ARRAY, kCommand) <= 0 ||
      sd_bus_message_enter_container(reply.get(), SD_BUS_TYPE_STRUCT, kCommandFields) <= 0 ||
      sd_bus_message_read(reply.get(), "s", &program) < 0 || program == nullptr ||
      *program == '\0') {
    return std::nullopt;
  }
  return std::string(program);
}

}  // namespace tarv::svcctl
