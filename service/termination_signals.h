// Turning SIGTERM and SIGINT into a stop request.
#ifndef TARV_SERVICE_TERMINATION_SIGNALS_H_
#define TARV_SERVICE_TERMINATION_SIGNALS_H_

#include <atomic>
#include <stop_token>
#include <thread>

namespace tarv::service {

// While it lives, SIGTERM and SIGINT request a stop on `source` instead of killing the process: the
// service then ends after the post in progress. Build it in main before any other thread starts, so
// that every thread inherits the blocked signals and only this object's waiter receives them.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::stop_source source);
  ~TerminationSignals();

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Wait();

  std::stop_source source_;
  std::atomic<bool> closing_{false};
  std::thread waiter_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_TERMINATION_SIGNALS_H_
