#include "platform/firebird/signal_shutdown.h"

#include <ibase.h>

namespace tarv::fb {
namespace {

// Asked by the library before its own shutdown: a non-zero answer cancels it. Runs inside the
// signal handler, so it does nothing but answer.
int RefuseShutdownOnSignal(const int reason, const int /*mask*/, void* /*arg*/) {
  return reason == fb_shutrsn_signal ? 1 : 0;
}

}  // namespace

bool LeaveConnectionsToTheProgramOnSignals() {
  ISC_STATUS_ARRAY status{};
  return fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr) == 0;
}

}  // namespace tarv::fb
