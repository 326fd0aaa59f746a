/*
 * Both methods take one mutex, so a request's finishing flag is set either wholly before the grace
 * ends or not at all.
 */
#include "platform/http/stop_grace.h"

namespace tarv::http {

void StopGrace::End() {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_.store(true);
}

bool StopGrace::BeginFinishing(std::atomic<bool>& finishing) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_.load()) return false;
  finishing.store(true);
  return true;
}

}  // namespace tarv::http
