#include "platform/http/connection_limits.h"

namespace tarv::http {

bool ConnectionLimits::TryOpen(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_ >= max_total_) return false;
  size_t& from_address = per_address_[address];
  if (from_address >= max_per_address_) return false;
  ++from_address;
  ++open_;
  return true;
}

void ConnectionLimits::Close(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = per_address_.find(address);
  if (found == per_address_.end()) return;
  // An address without connections is forgotten, so the table holds only addresses in use.
  if (--found->second == 0) per_address_.erase(found);
  --open_;
}

size_t ConnectionLimits::open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

}  // namespace tarv::http
