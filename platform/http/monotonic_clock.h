// The time source of session expiry, behind an interface so that tests can move time themselves.
#pragma once

#include <chrono>

namespace tarv::http {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual std::chrono::steady_clock::time_point Now() const = 0;
};

// The real clock: std::chrono::steady_clock.
class SteadyClock : public MonotonicClock {
 public:
  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::now();
  }
};

}  // namespace tarv::http
