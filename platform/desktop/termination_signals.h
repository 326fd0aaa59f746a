#pragma once

#include <memory>
#include <optional>

class QSocketNotifier;

namespace tarv::desktop {

// While it lives, SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C or a closed terminal)
// end the application without a question: every event loop running returns, QApplication::exec()
// with 128 + the signal's number, and the program unwinds as after its last window, closing its
// connections on the way. A modal window that code still opens before exec() has returned closes at
// once. Made once, after the QApplication and before any window; main runs its loop with Exec().
// When destroyed, the signals take their default actions again.
class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // QApplication::exec(), unless a signal arrived already while a window shown before the main loop
  // waited (a message at start-up): then at once 128 + the signal's number, without running the
  // loop.
  int Exec();

 private:
  void Arrived();

  int pipe_[2] = {-1, -1};  // the handler writes the signal's number; the event loop reads it
  std::optional<int> ending_status_;  // once a signal has arrived
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tarv::desktop
