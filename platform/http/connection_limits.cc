/*
 * TryOpen and Close keep a total and a per-address count under one mutex; each admitted TryOpen
 * must be matched by one Close for the same address.
 */
#include "platform/http/connection_limits.h"

namespace tarv::http {

ConnectionLimits::Admission ConnectionLimits::TryOpen(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = per_address_.find(address);
  // The address's bound is checked first, so an address at its bound gets kAddressFull even on a
  // full server.
  if (found != per_address_.end() && found->second >= max_per_address_)
    return Admission::kAddressFull;
  if (open_ >= max_total_) return Admission::kServerFull;
  ++per_address_[address];
  ++open_;
  return Admission::kOpened;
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
