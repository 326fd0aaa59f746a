/*
 * Admit, Enter, StepAway and Leave share four counters under one mutex. Writers are counted at
 * Admit but take their place at work only in Enter, which blocks on the condition variable. The
 * thread-local pointer lets WaitingForAnotherRequest find the gate without being passed it.
 */
#include "platform/http/request_gate.h"

#include <algorithm>

namespace tarv::http {
namespace {

// Each worker sees only its own request; outer_ restores any enclosing one.
thread_local ServedRequest* served_by_this_thread = nullptr;

}  // namespace

bool RequestGate::Admit(Kind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (kind == Kind::kWrites) {
    // Only the count of writers is checked here; the place at work comes later, in Enter.
    if (writers_ >= limits_.writers) return false;
    ++writers_;
    return true;
  }
  // The places that writers waiting in Enter could take now are theirs.
  const size_t claimed =
      std::min(entering_, limits_.writing_requests - std::min(writing_, limits_.writing_requests));
  if (working_ + claimed >= limits_.requests) return false;
  ++working_;
  return true;
}

void RequestGate::Enter(Kind kind) {
  if (kind != Kind::kWrites) return;
  std::unique_lock<std::mutex> lock(mutex_);
  ++entering_;
  // A writer needs both a free place overall and a free writing place.
  freed_.wait(
      lock, [this] { return working_ < limits_.requests && writing_ < limits_.writing_requests; });
  --entering_;
  ++working_;
  ++writing_;
}

void RequestGate::Leave(Kind kind) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --working_;
    if (kind == Kind::kWrites) {
      --writing_;
      --writers_;
    }
  }
  // The notification happens after the lock is released. Every waiter rechecks its predicate.
  freed_.notify_all();
}

void RequestGate::StepAway(Kind kind) {
  if (kind != Kind::kWrites) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --working_;
    --writing_;
  }
  freed_.notify_all();
}

size_t RequestGate::active() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return working_;
}

size_t RequestGate::waiting_writers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entering_;
}

ServedRequest::ServedRequest(RequestGate& gate, RequestGate::Kind kind, StopGrace& stop_grace,
                             std::atomic<bool>& finishing)
    : gate_(gate),
      kind_(kind),
      stop_grace_(stop_grace),
      finishing_(finishing),
      outer_(served_by_this_thread) {
  served_by_this_thread = this;
}

ServedRequest::~ServedRequest() { served_by_this_thread = outer_; }

ServedRequest* ServedRequest::OfThisThread() { return served_by_this_thread; }

WaitingForAnotherRequest::WaitingForAnotherRequest() : request_(ServedRequest::OfThisThread()) {
  // Only a writer gives its place back; a reader's StepAway returns at once.
  if (request_ != nullptr) request_->gate().StepAway(request_->kind());
}

WaitingForAnotherRequest::~WaitingForAnotherRequest() {
  // This may block until a place is free again.
  if (request_ != nullptr) request_->gate().Enter(request_->kind());
}

}  // namespace tarv::http
