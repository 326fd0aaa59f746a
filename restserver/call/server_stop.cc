/*
 * Each check looks up the request the calling thread serves; on a thread serving none, nothing
 * counts as stopped and commits go ahead.
 */
#include "restserver/call/server_stop.h"

#include "platform/firebird/transaction.h"
#include "platform/http/request_gate.h"
#include "platform/status/failure.h"

namespace tarv::rest {

Status StoppedWork() { return Status::Stopping(kStoppedCallText); }

bool StopGraceEnded() {
  const http::ServedRequest* request = http::ServedRequest::OfThisThread();
  return request != nullptr && request->stop_grace_ended();
}

bool CallRefusedForStop() {
  const http::ServedRequest* request = http::ServedRequest::OfThisThread();
  return request != nullptr && request->refused_for_stop();
}

void ThrowIfStopGraceEnded() {
  if (StopGraceEnded()) throw Failure(StoppedWork());
}

void CommitUnlessStopped(fb::Transaction& transaction) {
  http::ServedRequest* request = http::ServedRequest::OfThisThread();
  // BeginFinishing comes before the commit, so either the commit goes ahead with the call marked
  // as finishing, or nothing is committed.
  if (request != nullptr && !request->BeginFinishing()) throw Failure(StoppedWork());
  transaction.Commit();
}

}  // namespace tarv::rest
