#ifndef TARV_RESTSERVER_CALL_SERVER_STOP_H_
#define TARV_RESTSERVER_CALL_SERVER_STOP_H_

#include "platform/status/status.h"

namespace tarv::fb {
class Transaction;
}

// The server's stop as the work of a call meets it. A call at work when the stop begins goes on;
// once the stop's grace has ended it may begin no more work and make nothing permanent, unless it
// had begun to: the server has then refused it (see http::StopGrace).
namespace tarv::rest {

// The text a call left for the server's stop gives in its error row, and an item that it could
// not write in its entry of the reply.
inline constexpr char kStoppedCallText[] =
    "El servicio se está deteniendo; no se registró nada, por favor inténtelo más tarde.";

// The failure of work left for the stop: kind kStopping, kStoppedCallText.
Status StoppedWork();

// True once the stop's grace has ended for the call of this thread; never on a thread that serves
// no call.
bool StopGraceEnded();

// True when the end of the stop's grace refused the call of this thread: the server has answered
// it already, and whatever it replies is dropped.
bool CallRefusedForStop();

// Throws Failure(StoppedWork()) once the stop's grace has ended: work that has not begun is not
// begun then.
void ThrowIfStopGraceEnded();

// Commits `transaction`, unless the stop's grace has ended: then throws Failure(StoppedWork()) and
// leaves the transaction open for the caller to roll back. Once a call has committed, the end of
// the grace no longer refuses it: the server waits for its reply.
void CommitUnlessStopped(fb::Transaction& transaction);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_CALL_SERVER_STOP_H_
