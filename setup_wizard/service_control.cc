/*
 * Drives a service through the svcctl manager. ServiceStop and ServiceStart check that the service
 * exists and send their request, then pass the checkpoint the manager returned to WaitFor. WaitFor
 * polls Query under the wait clock until the target state, a checkpoint drop, a failed query, the
 * deadline or the stop token ends it. Each result is judged only on the last status read.
 */
#include "setup_wizard/service_control.h"

#include <algorithm>
#include <utility>

namespace tarv::setup_wizard {

using svcctl::ServiceState;
using svcctl::ServiceStatus;

ServiceControl::ServiceControl(svcctl::ServiceManager& manager, svcctl::WaitClock& clock,
                               std::stop_token stop)
    : manager_(manager), clock_(clock), stop_(std::move(stop)) {}

bool ServiceControl::ServiceStop(const std::string& service, int& existe_servicio) {
  // Reset first, so a service the manager does not know leaves the caller with 0.
  existe_servicio = 0;
  if (!manager_.Exists(service)) return false;
  existe_servicio = 1;

  std::optional<ServiceStatus> last_known;
  if (const std::optional<std::uint32_t> checkpoint = manager_.RequestStop(service)) {
    last_known = WaitFor(service, ServiceState::kStopped, *checkpoint);
  } else {
    // A refused stop still leaves the state to look at: a service that is stopped already is where
    // the caller wants it.
    last_known = manager_.Query(service);
  }
  return last_known && last_known->state == ServiceState::kStopped;
}

bool ServiceControl::ServiceStart(const std::string& service) {
  if (!manager_.Exists(service)) return false;
  const std::optional<ServiceStatus> before = manager_.Query(service);
  // A missing status, or any state but kStopped, returns false before a start request is sent.
  if (!before || before->state != ServiceState::kStopped) return false;

  const std::optional<std::uint32_t> checkpoint = manager_.RequestStart(service);
  if (!checkpoint) return false;
  const std::optional<ServiceStatus> last_known =
      WaitFor(service, ServiceState::kRunning, *checkpoint);
  return last_known && last_known->state == ServiceState::kRunning;
}

std::optional<std::filesystem::path> ServiceControl::InstalledProgram(const std::string& service) {
  const std::optional<std::string> program = manager_.InstalledProgram(service);
  if (!program) return std::nullopt;
  return std::filesystem::path(*program);
}

std::optional<ServiceStatus> ServiceControl::WaitFor(const std::string& service,
                                                     ServiceState target,
                                                     std::uint32_t request_checkpoint) {
  // The deadline is fixed once, so sleeps of repeated wait hints never add up past kLongestWait.
  const svcctl::WaitClock::time_point deadline = clock_.Now() + kLongestWait;
  std::uint32_t remembered = request_checkpoint;
  std::optional<ServiceStatus> status = manager_.Query(service);
  // Take a request checkpoint of 3. A first look at 3 keeps waiting, and a next look at 4 raises
  // `remembered` to 4. A look at 2 after that ends the loop.
  while (status && status->state != target && status->checkpoint >= remembered &&
         !stop_.stop_requested()) {
    const svcctl::WaitClock::time_point now = clock_.Now();
    if (now >= deadline) break;
    remembered = status->checkpoint;
    // The sleep is the reported wait hint, cut to the time left before the deadline.
    clock_.SleepFor(std::min<svcctl::WaitClock::duration>(status->wait_hint, deadline - now));
    std::optional<ServiceStatus> next = manager_.Query(service);
    if (!next) break;  // the last known status stands
    status = next;
  }
  return status;
}

}  // namespace tarv::setup_wizard
