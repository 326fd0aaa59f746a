// The memory that request bodies may hold at once across all connections of a server, so that
// many large bodies sent at once, or sent all but their last byte and then stalled, cannot take
// more than that together. A body takes its share before it is read; one that finds no room is
// refused unread. Bodies of up to 1/256 of the budget ("small": every call the platform makes)
// may use all of it, larger ones three quarters: large bodies never leave the calls without room.
// Thread safe.
#pragma once

#include <cstddef>
#include <mutex>

namespace tarv::http {

class BodyBudget {
 public:
  explicit BodyBudget(size_t limit);

  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  // The part of the budget that one body holds; given back when it is released or destroyed.
  class Share {
   public:
    explicit Share(BodyBudget& budget) : budget_(&budget) {}
    ~Share() { Release(); }
    Share(Share&& other) noexcept;
    Share& operator=(Share&& other) noexcept;
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    // Holds `bytes` in place of what the share held; false (and the share unchanged) when the
    // budget has no room for them.
    bool Resize(size_t bytes);
    void Release() { Resize(0); }
    size_t bytes() const { return bytes_; }

   private:
    BodyBudget* budget_;
    size_t bytes_ = 0;
  };

  // The bytes all shares hold together.
  size_t held() const;

 private:
  bool Exchange(size_t from, size_t to);
  bool IsLarge(size_t bytes) const { return bytes > small_body_; }

  const size_t limit_;
  const size_t small_body_;
  const size_t large_limit_;
  mutable std::mutex mutex_;
  size_t held_ = 0;
  size_t held_by_large_ = 0;
};

}  // namespace tarv::http
