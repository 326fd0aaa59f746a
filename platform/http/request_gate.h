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

 private:
  const Limits limits_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  size_t working_ = 0;
  size_t writing_ = 0;
  size_t writers_ = 0;
  size_t entering_ = 0;  // writers waiting in Enter
};

// The request the calling thread serves, with its gate, for WaitingForAnotherRequest; set by the
// server around each handler's run.
class ServedRequest {
 public:
  // `stopping` is set once the server stops taking requests.
  ServedRequest(RequestGate& gate, RequestGate::Kind kind, const std::atomic<bool>& stopping);
  ~ServedRequest();
  ServedRequest(const ServedRequest&) = delete;
  ServedRequest& operator=(const ServedRequest&) = delete;

  // The request of the calling thread; none on a thread that serves no request.
  static ServedRequest* OfThisThread();

  RequestGate& gate() const { return gate_; }
  RequestGate::Kind kind() const { return kind_; }
  bool server_stopping() const { return stopping_.load(); }

 private:
  RequestGate& gate_;
  const RequestGate::Kind kind_;
  const std::atomic<bool>& stopping_;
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

  // True once the server stops taking requests: a request that has only waited so far has done
  // nothing, and should give up rather than begin its work (the server then lets the requests at
  // work finish within its stop grace). False on a thread that serves no request.
  bool ServerStopping() const { return request_ != nullptr && request_->server_stopping(); }
  WaitingForAnotherRequest(const WaitingForAnotherRequest&) = delete;
  WaitingForAnotherRequest& operator=(const WaitingForAnotherRequest&) = delete;

 private:
  ServedRequest* const request_;
};

}  // namespace tarv::http
