#include "service/termination_signals.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace tarv::service {
namespace {

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

TerminationSignals::TerminationSignals(std::stop_source source) : source_(std::move(source)) {
  const sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  waiter_ = std::thread([this] { Wait(); });
}

TerminationSignals::~TerminationSignals() {
  closing_ = true;
  // The signal stays blocked, so it lands in the waiter's sigwait and only wakes it.
  pthread_kill(waiter_.native_handle(), SIGTERM);
  waiter_.join();
}

void TerminationSignals::Wait() {
  const sigset_t set = TerminationSet();
  int signal = 0;
  while (sigwait(&set, &signal) == 0) {
    if (closing_) return;
    source_.request_stop();
  }
}

}  // namespace tarv::service
