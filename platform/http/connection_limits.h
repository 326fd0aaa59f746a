// Bounds the open connections of a server: in all, and per client address. Thread safe.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarv::http {

class ConnectionLimits {
 public:
  ConnectionLimits(size_t max_total, size_t max_per_address)
      : max_total_(max_total), max_per_address_(max_per_address) {}

  enum class Admission { kOpened, kAddressFull, kServerFull };

  // Counts one more connection from `address` when both bounds allow it; otherwise nothing is
  // counted and the answer says which bound is reached (the address's first).
  Admission TryOpen(const std::string& address);

  // Counts off a connection that TryOpen admitted.
  void Close(const std::string& address);

  size_t open() const;
  size_t max_total() const { return max_total_; }

 private:
  const size_t max_total_;
  const size_t max_per_address_;
  mutable std::mutex mutex_;
  size_t open_ = 0;
  std::unordered_map<std::string, size_t> per_address_;
};

}  // namespace tarv::http
