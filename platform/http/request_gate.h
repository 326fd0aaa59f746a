// Bounds the number of requests served at the same time. Thread safe.
#pragma once

#include <atomic>
#include <cstddef>

namespace tarv::http {

class RequestGate {
 public:
  explicit RequestGate(size_t limit) : limit_(limit) {}

  // Takes a place when one is free; false when `limit` requests are being served.
  bool TryEnter();

  // Gives back a place that TryEnter took.
  void Leave() { active_.fetch_sub(1); }

  size_t active() const { return active_.load(); }

 private:
  const size_t limit_;
  std::atomic<size_t> active_{0};
};

}  // namespace tarv::http
