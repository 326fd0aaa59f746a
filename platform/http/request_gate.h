// Bounds the number of requests served at the same time. Thread safe.
#pragma once

#include <atomic>
#include <cstddef>

namespace tarv::http {

class RequestGate {
 public:
  explicit RequestGate(size_t limit) : limit_(limit) {}

  // A place inside the gate, held for the life of the object; `admitted()` says whether one was free.
  class Pass {
   public:
    explicit Pass(RequestGate& gate);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    bool admitted() const { return admitted_; }

   private:
    RequestGate& gate_;
    bool admitted_;
  };

  size_t active() const { return active_.load(); }

 private:
  const size_t limit_;
  std::atomic<size_t> active_{0};
};

}  // namespace tarv::http
