#include "platform/http/request_gate.h"

namespace tarv::http {

RequestGate::Pass::Pass(RequestGate& gate) : gate_(gate) {
  size_t active = gate_.active_.load();
  do {
    admitted_ = active < gate_.limit_;
  } while (admitted_ && !gate_.active_.compare_exchange_weak(active, active + 1));
}

RequestGate::Pass::~Pass() {
  if (admitted_) gate_.active_.fetch_sub(1);
}

}  // namespace tarv::http
