// The four request-trace slots the REST calls share: a call claims a free slot, writes its trace
// file under the slot's number and frees it. Thread safe; claiming is atomic.
#pragma once

#include <array>
#include <atomic>

namespace tarv::rest {

class TraceSlots {
 public:
  static constexpr int kCount = 4;

  // Takes the first free slot and returns its number (1 to 4), or 0 when all are held.
  int Claim();

  // Frees a slot that Claim returned.
  void Release(int slot);

 private:
  std::array<std::atomic<bool>, kCount> held_{};
};

}  // namespace tarv::rest
