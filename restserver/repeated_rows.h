// Error rows that callers without the access key can make as often as they call (a wrong key, or
// any call while the company has no key):
// of each kind at most one a minute, those held back counted into the next one, so that such
// callers cannot grow the log table without bound. Thread safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http/monotonic_clock.h"

namespace tarv::rest {

class RepeatedRows {
 public:
  static constexpr std::chrono::seconds kInterval{60};

  // `clock` must outlive the object.
  explicit RepeatedRows(const http::MonotonicClock& clock) : clock_(clock) {}

  // The text of the row to write now for `message`, a row of `kind`; none when a row of that kind
  // was written less than kInterval ago, and this one is counted instead. A row written after
  // some were held back says how many calls it stands for, itself included.
  std::optional<std::string> RowFor(const std::string& kind, const std::string& message);

 private:
  struct Kind {
    std::chrono::steady_clock::time_point written;
    size_t held_back = 0;
  };

  const http::MonotonicClock& clock_;
  std::mutex mutex_;
  std::map<std::string, Kind> kinds_;  // as many as the callers' mistakes the code knows
};

}  // namespace tarv::rest
