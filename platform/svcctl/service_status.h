// What a look at a service tells: its state and how a pending start or stop is getting on.
#pragma once

#include <chrono>
#include <cstdint>

namespace tarv::svcctl {

enum class ServiceState {
  kStopped,
  kStartPending,
  kStopPending,
  kRunning,
};

struct ServiceStatus {
  ServiceState state = ServiceState::kStopped;
  // The progress of a pending start or stop: it holds or rises while the manager works the service
  // towards its new state, and falls back when that work ends, whether or not it got there.
  std::uint32_t checkpoint = 0;
  // How long to wait before looking again.
  std::chrono::milliseconds wait_hint{0};
};

}  // namespace tarv::svcctl
