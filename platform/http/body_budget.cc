#include "platform/http/body_budget.h"

#include <utility>

namespace tarv::http {

BodyBudget::BodyBudget(size_t limit)
    : limit_(limit), small_body_(limit / 256), large_limit_(limit - limit / 4) {}

size_t BodyBudget::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

bool BodyBudget::Exchange(size_t from, size_t to) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t held = held_ - from + to;
  const size_t held_by_large =
      held_by_large_ - (IsLarge(from) ? from : 0) + (IsLarge(to) ? to : 0);
  // Giving back is always allowed, whatever the budget holds.
  if (to > from && (held > limit_ || (IsLarge(to) && held_by_large > large_limit_))) return false;
  held_ = held;
  held_by_large_ = held_by_large;
  return true;
}

BodyBudget::Share::Share(Share&& other) noexcept
    : budget_(other.budget_), bytes_(std::exchange(other.bytes_, 0)) {}

BodyBudget::Share& BodyBudget::Share::operator=(Share&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = other.budget_;
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

bool BodyBudget::Share::Resize(size_t bytes) {
  if (bytes == bytes_) return true;
  if (!budget_->Exchange(bytes_, bytes)) return false;
  bytes_ = bytes;
  return true;
}

}  // namespace tarv::http
