/*
 * Claims the lowest free slot by compare-exchange, so no two threads win one; Release ignores
 * numbers outside 1 to 4.
 */
#include "restserver/trace_slots.h"

namespace tarv::rest {

int TraceSlots::Claim() {
  for (int i = 0; i < kCount; ++i) {
    bool expected = false;
    if (held_[i].compare_exchange_strong(expected, true)) return i + 1;
  }
  return 0;
}

void TraceSlots::Release(int slot) {
  if (slot >= 1 && slot <= kCount) held_[slot - 1].store(false);
}

}  // namespace tarv::rest
