/*
 * Tracks each failing subject in one map under one mutex. It decides whether a failure row is
 * written now or held back, and builds a recovery row when the subject works again. WorksAgain
 * returns a row only for a subject that Failed has recorded.
 */
#include "service/platform/repeated_failures.h"

#include <algorithm>
#include <utility>

namespace tarv::service {

RepeatedFailures::RepeatedFailures(Clock::duration interval, std::function<Clock::time_point()> now)
    : interval_(interval), now_(std::move(now)) {}

std::optional<std::string> RepeatedFailures::Failed(const std::string& subject,
                                                    const std::string& failure,
                                                    std::string_view lead, std::string_view row) {
  // The time is read before locking, so a slow clock callback never holds the mutex.
  const Clock::time_point now = now_();
  std::lock_guard lock(mutex_);
  auto known = failing_.find(subject);
  if (known == failing_.end()) {
    // Eviction happens only when a new subject is added, which keeps the map at kMaxSubjects
    // entries at most.
    if (failing_.size() >= kMaxSubjects) ForgetOldest();
    failing_.emplace(subject, Failing{.failure = failure,
                                      .lead = std::string(lead),
                                      .written = now,
                                      .last_failed = now,
                                      .held_back = 0,
                                      .in_a_row = 1});
    return std::string(row);
  }
  Failing& entry = known->second;
  entry.last_failed = now;
  ++entry.in_a_row;
  const bool same = entry.failure == failure;
  // A different failure is never held back, even within the interval.
  if (same && now - entry.written < interval_) {
    ++entry.held_back;
    return std::nullopt;
  }
  // The rows held back were of this failure; a failure that changed starts its own count.
  const std::size_t held_back = same ? entry.held_back : 0;
  entry.failure = failure;
  entry.lead = lead;
  entry.written = now;
  entry.held_back = 0;
  // For example, if three repeats were held back and a fourth comes after the interval, held_back
  // is 3 and the row ends with "(4 veces desde el registro anterior)".
  if (held_back == 0) return std::string(row);
  return std::string(row) + " (" + std::to_string(held_back + 1) +
         " veces desde el registro anterior)";
}

std::optional<std::string> RepeatedFailures::WorksAgain(const std::string& subject) {
  std::lock_guard lock(mutex_);
  const auto known = failing_.find(subject);
  if (known == failing_.end()) return std::nullopt;
  // in_a_row counts every failure since the subject last worked, the held-back ones included.
  const std::size_t in_a_row = known->second.in_a_row;
  std::string row = "Funciona de nuevo tras " + std::to_string(in_a_row) +
                    (in_a_row == 1 ? " intento fallido: " : " intentos fallidos: ") +
                    known->second.lead;
  failing_.erase(known);
  return row;
}

void RepeatedFailures::ForgetOldest() {
  const auto oldest = std::min_element(
      failing_.begin(), failing_.end(),
      [](const auto& a, const auto& b) { return a.second.last_failed < b.second.last_failed; });
  // The guard covers an empty map.
  if (oldest != failing_.end()) failing_.erase(oldest);
}

}  // namespace tarv::service
