// The REST sessions: a session is made for a request that names none (or an expired one) and
// lives until it has gone unused for the time-out. Thread safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/http/monotonic_clock.h"

namespace tarv::http {

class SessionStore {
 public:
  // Sessions end after `timeout` without a request. At most `capacity` sessions are kept; beyond
  // that the longest unused one is dropped (a later request naming it simply gets a new session).
  SessionStore(const MonotonicClock& clock, std::chrono::milliseconds timeout, size_t capacity);

  struct Use {
    std::string id;
    std::chrono::milliseconds expires_in;  // time left after this request
  };

  // Touches the session `requested_id` when it is alive, otherwise makes a new one.
  Use Touch(std::string_view requested_id);

  size_t size() const;

 private:
  struct Entry {
    std::string id;
    std::chrono::steady_clock::time_point last_use;
  };

  void DropExpired(std::chrono::steady_clock::time_point now);  // mutex_ held

  const MonotonicClock& clock_;
  const std::chrono::milliseconds timeout_;
  const size_t capacity_;
  mutable std::mutex mutex_;
  std::list<Entry> by_last_use_;  // oldest first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_id_;
};

// The "dssession" value of a Pragma header ("dssession=ID,dssessionexpires=..."), or empty.
std::string SessionIdFromPragma(std::string_view pragma);

}  // namespace tarv::http
