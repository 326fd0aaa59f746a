// The memory that request bodies may hold at once across all connections of a server, so that
// many large bodies sent at once, or sent in part and then stalled, cannot take more than that
// together. A body is charged for what it holds: the bytes received so far and room for the next
// read, growing as its bytes come, never for the length it announces. A body that finds no room
// for its next bytes is refused. Bodies of up to 1/256 of the budget ("small": every call the
// platform makes) may use all of it, larger ones three quarters, and the bodies of one client
// address together only a part of it: large bodies, and any one address, never leave the other
// callers without room. Thread safe.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarv::http {

class BodyBudget {
 public:
  // `limit` in all, `per_address` for the bodies of one client address.
  BodyBudget(size_t limit, size_t per_address);

  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  // The part of the budget that one body from one address holds; given back when it is released or
  // destroyed.
  class Share {
   public:
    Share(BodyBudget& budget, std::string address)
        : budget_(&budget), address_(std::move(address)) {}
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
    std::string address_;
    size_t bytes_ = 0;
  };

  // The bytes all shares hold together.
  size_t held() const;

 private:
  bool Exchange(const std::string& address, size_t from, size_t to);
  bool IsLarge(size_t bytes) const { return bytes > small_body_; }

  const size_t limit_;
  const size_t per_address_;
  const size_t small_body_;
  const size_t large_limit_;
  mutable std::mutex mutex_;
  size_t held_ = 0;
  size_t held_by_large_ = 0;
  std::unordered_map<std::string, size_t> held_by_address_;  // only addresses that hold some
};

}  // namespace tarv::http
