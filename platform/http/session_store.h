// The REST sessions: a session is made for a request that names none (or an expired one) and
// lives until it has gone unused for the time-out. Sessions carry no state of their own, so a new
// one costs nothing to keep: its name holds, sealed under the store's own key, the time it was
// made, and the store keeps a session only once a caller sends its name back. A caller that never
// does leaves nothing behind, and costs one block cipher call per request. Thread safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/http/monotonic_clock.h"

struct evp_cipher_ctx_st;

namespace tarv::http {

class SessionStore {
 public:
  // Sessions end after `timeout` without a request. At most `capacity` sessions sent back are
  // kept; beyond that the longest unused one is dropped (a later request naming it is treated as
  // its first return: kept again while its name is younger than the time-out, else given a new
  // session).
  SessionStore(const MonotonicClock& clock, std::chrono::milliseconds timeout, size_t capacity);
  ~SessionStore();

  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  struct Use {
    std::string id;
    std::chrono::milliseconds expires_in;  // time left after this request
  };

  // Touches the session `requested_id` when it is alive, otherwise makes a new one.
  Use Touch(std::string_view requested_id);

  // The sessions kept (those sent back at least once and still alive).
  size_t size() const;

 private:
  struct Entry {
    std::string id;
    std::chrono::steady_clock::time_point last_use;
  };

  // A new name: the second it was made and a count of the names made, sealed. mutex_ held.
  std::string NewId(std::chrono::steady_clock::time_point now);
  // When `id` is a name this store made, the time it was made. mutex_ held.
  std::optional<std::chrono::steady_clock::time_point> MadeAt(std::string_view id);
  void DropExpired(std::chrono::steady_clock::time_point now);           // mutex_ held
  void Keep(std::string id, std::chrono::steady_clock::time_point now);  // mutex_ held

  const MonotonicClock& clock_;
  const std::chrono::milliseconds timeout_;
  const size_t capacity_;
  const std::chrono::steady_clock::time_point epoch_;
  // One block cipher under a random key of the store's own, each way; used under mutex_.
  evp_cipher_ctx_st* seal_ = nullptr;
  evp_cipher_ctx_st* open_ = nullptr;
  uint32_t made_count_ = 0;
  mutable std::mutex mutex_;
  std::list<Entry> by_last_use_;  // oldest first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_id_;
};

// The "dssession" value of a Pragma header ("dssession=ID,dssessionexpires=..."), or empty.
std::string SessionIdFromPragma(std::string_view pragma);

}  // namespace tarv::http
