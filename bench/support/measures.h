// What the benchmarks measure with.
#ifndef TARV_BENCH_SUPPORT_MEASURES_H_
#define TARV_BENCH_SUPPORT_MEASURES_H_

#include <sys/types.h>

#include <chrono>
#include <string>

#include "platform/https/https_client.h"

namespace tarv::bench {

using Clock = std::chrono::steady_clock;

// The seconds gone since `start`.
inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The peak resident memory of this process so far, in kilobytes.
long PeakKilobytes();

// The value of `field` ("VmHWM", "VmRSS") in /proc/<pid>/status, in kB; -1 when unreadable (the
// process is gone).
long ProcessStatusKb(pid_t pid, const std::string& field);

// An HTTPS client that adds up the time its posts take and counts them.
class TimedTransport : public https::HttpsClient {
 public:
  // `inner` makes the posts; it must outlive this object.
  explicit TimedTransport(https::HttpsClient& inner) : inner_(inner) {}

  https::PostOutcome Post(const std::string& url, const std::string& body) override {
    const Clock::time_point start = Clock::now();
    https::PostOutcome outcome = inner_.Post(url, body);
    seconds_ += SecondsSince(start);
    ++posts_;
    return outcome;
  }

  double seconds() const { return seconds_; }
  long posts() const { return posts_; }

 private:
  https::HttpsClient& inner_;
  double seconds_ = 0;
  long posts_ = 0;
};

}  // namespace tarv::bench

#endif  // TARV_BENCH_SUPPORT_MEASURES_H_
