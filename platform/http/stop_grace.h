// The end of a stopping server's grace, as the requests it serves meet it. Until the grace ends a
// request at work goes on, whatever it waits for; from its end on, a request may begin no more
// work: one that has begun to finish (to make its work permanent) completes it and is answered,
// every other one is refused (answered 503, kStopping) and must leave nothing written.
#pragma once

#include <atomic>
#include <mutex>

namespace tarv::http {

class StopGrace {
 public:
  // Ends the grace: from now on no request begins to finish. Idempotent; thread safe.
  void End();

  bool ended() const { return ended_.load(); }

  // Lets a request begin to finish: true, and `finishing` (the request's own flag, which its
  // connection reads when the grace ends) set for good, unless the grace has ended. Thread safe:
  // a request either finishes, and End's caller sees its flag set, or learns that it may not.
  bool BeginFinishing(std::atomic<bool>& finishing);

 private:
  std::mutex mutex_;
  std::atomic<bool> ended_{false};
};

}  // namespace tarv::http
