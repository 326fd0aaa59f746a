// The calling thread as a request served by a server whose stop grace ends when the test says, so
// that a method body run on it meets the server's stop as it would in a call.
#pragma once

#include <atomic>

#include "platform/http/request_gate.h"
#include "platform/http/stop_grace.h"

namespace tarv::rest::testing {

class ServedByStoppingServer {
 public:
  ServedByStoppingServer() : served_(gate_, http::RequestGate::Kind::kWrites, grace_, finishing_) {}

  void EndGrace() { grace_.End(); }

 private:
  http::RequestGate gate_{{}};
  http::StopGrace grace_;
  std::atomic<bool> finishing_{false};
  http::ServedRequest served_;
};

}  // namespace tarv::rest::testing
