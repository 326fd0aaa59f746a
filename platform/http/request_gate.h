// Bounds the requests at work at the same time, and among them those that write, so that requests
// that only read keep room of their own. A request that reads takes a place when it is admitted or
// is refused. A writing request is admitted while the writers admitted are fewer than their bound,
// and then waits for a place among the writing requests at work; at work, it may wait for another
// request to finish with something (a lock, a turn), and gives its place back while it only waits
// (see WaitingForAnotherRequest). Writers waiting for a place come before new requests that read,
// as far as the writing places allow. Thread safe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/http/stop_grace.h"

namespace tarv::http {

class RequestGate {
 public:
  struct Limits {
    size_t requests = 32;          // at work at once
    size_t writing_requests = 24;  // of those, writing
    size_t writers = 64;           // writing requests admitted at once, at work or waiting
  };
  enum class Kind { kReads, kWrites };

  explicit RequestGate(Limits limits) : limits_(limits) {}

  // Admits a request of `kind`: one that reads takes its place at once, one that writes is counted
  // among the writers and takes its place with Enter. False (nothing taken) when the bounds do not
  // allow it.
  bool Admit(Kind kind);

  // A writing request admitted, or one that stepped away, takes a place at work, waiting until one
  // is free. Nothing for a request that reads: it has its place.
  void Enter(Kind kind);

  // Gives back what Admit and Enter took, at the request's end.
  void Leave(Kind kind);

  // A writing request at work gives its place back while it waits for another request; it stays
  // admitted (counted among the writers) and takes a place again with Enter. Requests that read
  // keep their places.
  void StepAway(Kind kind);

  // Requests at work right now.
  size_t active() const;

  // Writing requests waiting in Enter for a place right now.
  size_t waiting_writers() const;

 private:
  const Limits limits_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  size_t working_ = 0;
  size_t writing_ = 0;
  size_t writers_ = 0;
  size_t entering_ = 0;  // writers waiting in Enter
};

// The request the calling thread serves, with its gate and the server's stop grace, for
// WaitingForAnotherRequest and the requests' own questions about the stop; set by the server
// around each handler's run.
class ServedRequest {
 public:
  // `finishing` is the request's flag that its connection reads when the grace ends
  // (StopGrace::BeginFinishing).
  ServedRequest(RequestGate& gate, RequestGate::Kind kind, StopGrace& stop_grace,
                std::atomic<bool>& finishing);
  ~ServedRequest();
  ServedRequest(const ServedRequest&) = delete;
  ServedRequest& operator=(const ServedRequest&) = delete;

  // The request of the calling thread; none on a thread that serves no request.
  static ServedRequest* OfThisThread();

  RequestGate& gate() const { return gate_; }
  RequestGate::Kind kind() const { return kind_; }

  // True once the server's stop grace has ended: the request may begin no more work.
  bool stop_grace_ended() const { return stop_grace_.ended(); }
  // Before the request makes its work permanent: true unless the stop grace has ended. From then
  // on the request is one that finishes: the end of the grace does not refuse it, and the server
  // waits for its reply (HttpServer::Options::stop_wind_down).
  bool BeginFinishing() { return stop_grace_.BeginFinishing(finishing_); }
  // True when the end of the grace refused the request: it was answered 503 (kStopping), and
  // whatever it replies is dropped.
  bool refused_for_stop() const { return stop_grace_.ended() && !finishing_.load(); }

 private:
  RequestGate& gate_;
  const RequestGate::Kind kind_;
  StopGrace& stop_grace_;
  std::atomic<bool>& finishing_;
  ServedRequest* const outer_;
};

// While it lives, the request that the calling thread serves waits for another request and does no
// work: a writing request gives its place among the requests at work back, so that a request that
// can only wait never keeps one meant for work. Its end takes a place again (RequestGate::Enter),
// waiting until one is free. Does nothing on a thread that serves no request.
class WaitingForAnotherRequest {
 public:
  WaitingForAnotherRequest();
  ~WaitingForAnotherRequest();

  // True once the server's stop grace has ended: the request, which has only waited, should give
  // up rather than begin its work. A stop that has only begun lets it wait on: it is a request at
  // work. False on a thread that serves no request.
  bool StopGraceEnded() const { return request_ != nullptr && request_->stop_grace_ended(); }
  WaitingForAnotherRequest(const WaitingForAnotherRequest&) = delete;
  WaitingForAnotherRequest& operator=(const WaitingForAnotherRequest&) = delete;

 private:
  ServedRequest* const request_;
};

}  // namespace tarv::http
