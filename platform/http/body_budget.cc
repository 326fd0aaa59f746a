/*
 * Share::Resize hands its old and new sizes to Exchange, which computes the new total, large-body
 * total and per-address total under one mutex, checks them only when the share grows, and stores
 * all three or none.
 */
#include "platform/http/body_budget.h"

#include <utility>

namespace tarv::http {

// With limit 1024, bodies over 4 bytes are large, and large ones may hold 768 together.
BodyBudget::BodyBudget(size_t limit, size_t per_address)
    : limit_(limit),
      per_address_(per_address),
      small_body_(limit / 256),
      large_limit_(limit - limit / 4) {}

size_t BodyBudget::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

bool BodyBudget::Exchange(const std::string& address, size_t from, size_t to) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t held = held_ - from + to;
  // A share counts as large by its size alone, so growing past small_body_ moves all its bytes
  // into the large total.
  const size_t held_by_large = held_by_large_ - (IsLarge(from) ? from : 0) + (IsLarge(to) ? to : 0);
  auto by_address = held_by_address_.try_emplace(address, 0).first;
  const size_t held_by_address = by_address->second - from + to;
  // Giving back is always allowed, whatever the budget holds.
  if (to > from && (held > limit_ || held_by_address > per_address_ ||
                    (IsLarge(to) && held_by_large > large_limit_))) {
    // try_emplace may have added an entry for this address; a refused first share removes it
    // again.
    if (by_address->second == 0) held_by_address_.erase(by_address);
    return false;
  }
  held_ = held;
  held_by_large_ = held_by_large;
  if (held_by_address == 0) {
    held_by_address_.erase(by_address);
  } else {
    by_address->second = held_by_address;
  }
  return true;
}

// The moved-from share holds 0 bytes, so its destructor gives nothing back.
BodyBudget::Share::Share(Share&& other) noexcept
    : budget_(other.budget_),
      address_(std::move(other.address_)),
      bytes_(std::exchange(other.bytes_, 0)) {}

BodyBudget::Share& BodyBudget::Share::operator=(Share&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = other.budget_;
    address_ = std::move(other.address_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

bool BodyBudget::Share::Resize(size_t bytes) {
  if (bytes == bytes_) return true;
  if (!budget_->Exchange(address_, bytes_, bytes)) return false;
  bytes_ = bytes;
  return true;
}

}  // namespace tarv::http
