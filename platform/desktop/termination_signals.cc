#include "platform/desktop/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace tarv::desktop {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t write_end = -1;  // of the object's pipe, for the handler

// Async-signal-safe: only a write to the pipe, which never blocks (a full pipe already holds a
// signal).
void OnSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(write_end, &byte, 1);
  errno = saved;
}

void SetAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals) sigaction(number, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
    return;  // the signals keep their default: they end the program
  write_end = pipe_[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { Arrived(); });
  SetAction(OnSignal);
}

TerminationSignals::~TerminationSignals() {
  SetAction(SIG_DFL);
  write_end = -1;
  notifier_.reset();
  for (const int end : pipe_) {
    if (end >= 0) ::close(end);
  }
}

int TerminationSignals::Exec() { return ending_status_ ? *ending_status_ : QApplication::exec(); }

void TerminationSignals::Arrived() {
  unsigned char number = 0;
  if (::read(pipe_[0], &number, 1) != 1) return;
  ending_status_ = 128 + number;
  // Ends every event loop running, modal windows' included; until the outermost one has returned, a
  // modal window that code waiting in them still opens closes at once.
  QCoreApplication::exit(*ending_status_);
}

}  // namespace tarv::desktop
