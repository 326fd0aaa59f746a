#include "platform/http/request_gate.h"

namespace tarv::http {

bool RequestGate::TryEnter() {
  size_t active = active_.load();
  do {
    if (active >= limit_) return false;
  } while (!active_.compare_exchange_weak(active, active + 1));
  return true;
}

}  // namespace tarv::http
