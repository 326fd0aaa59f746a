// Log rows of failures that repeat.
#ifndef TARV_SERVICE_PLATFORM_REPEATED_FAILURES_H_
#define TARV_SERVICE_PLATFORM_REPEATED_FAILURES_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarv::service {

// Keeps a failure that happens again and again (the platform down at every tick, a document that
// cannot be built at every cycle) from filling the log: its row is written when it first happens,
// and then at most once per interval; a row written after some were held back says how many times
// the failure happened since the row before, itself included. A failure that changes is written at
// once, on its own. When what failed works again, it is forgotten, and the caller may write a row
// saying so. Thread-safe.
//
// Remembers at most kMaxSubjects subjects: past that, the one that failed longest ago is forgotten.
class RepeatedFailures {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t kMaxSubjects = 10000;

  // How often a failure of the tick that repeats (the version check's, a cycle's general error) is
  // written: every few minutes instead of every tick.
  static constexpr std::chrono::minutes kTickFailureInterval{5};

  // Rows of one subject come at most once per `interval`, by the time `now` gives.
  explicit RepeatedFailures(Clock::duration interval,
                            std::function<Clock::time_point()> now = Clock::now);

  // `subject` (what failed: a cycle, the version check, one element) failed with `failure` (what
  // tells one failure from another; never shown), and its row would be `row`; `lead` names the
  // failure in a row of recovery (WorksAgain). Returns the row to write now, or nullopt when it is
  // held back.
  std::optional<std::string> Failed(const std::string& subject, const std::string& failure,
                                    std::string_view lead, std::string_view row);

  // `subject` worked. When it had failed, it is forgotten and the row that says it works again is
  // returned ("Funciona de nuevo tras 3 intentos fallidos: " and the lead of its last failure);
  // otherwise nullopt.
  std::optional<std::string> WorksAgain(const std::string& subject);

 private:
  struct Failing {
    std::string failure;
    std::string lead;
    Clock::time_point written;  // when its last row was written
    Clock::time_point last_failed;
    std::size_t held_back = 0;  // failures since that row
    std::size_t in_a_row = 0;   // failures since it last worked
  };

  // Makes room for one more subject.
  void ForgetOldest();

  const Clock::duration interval_;
  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, Failing> failing_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_REPEATED_FAILURES_H_
