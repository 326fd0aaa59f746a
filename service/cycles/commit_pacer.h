// When a send cycle commits the writes it holds.
#ifndef TARV_SERVICE_CYCLES_COMMIT_PACER_H_
#define TARV_SERVICE_CYCLES_COMMIT_PACER_H_

#include <chrono>

namespace tarv::service::cycles {

// A send cycle holds its log rows and queue removals in open transactions and commits them
// together, about once a second and when it ends, instead of once per element: every commit forces
// a write to disk, which would cost more than the post itself. A killed service loses at most the
// last second's rows, and the elements whose removal was lost are sent again.
class CommitPacer {
 public:
  using Clock = std::chrono::steady_clock;

  // The first interval starts now.
  explicit CommitPacer(Clock::duration interval = std::chrono::seconds(1))
      : interval_(interval), last_commit_(Clock::now()) {}

  // True when the interval since the last commit has passed.
  bool Due() const { return Clock::now() - last_commit_ >= interval_; }

  // Notes that the held writes were committed now.
  void Committed() { last_commit_ = Clock::now(); }

 private:
  Clock::duration interval_;
  Clock::time_point last_commit_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_COMMIT_PACER_H_
