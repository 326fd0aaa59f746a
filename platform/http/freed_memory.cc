#include "platform/http/freed_memory.h"

#include <malloc.h>

#include <atomic>

namespace tarv::http {

void KeepLargeBlocksOutOfTheHeap(std::size_t bytes) {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
}

void ReturnFreedMemory() {
  // The calls not yet covered by a trim; the caller that finds none runs the trims, once more for
  // each batch of calls that came while one ran, so that no freed memory is left behind.
  static std::atomic<int> pending{0};
  if (pending.fetch_add(1) != 0) return;
  for (;;) {
    const int covered = pending.load();
    malloc_trim(0);
    if (pending.fetch_sub(covered) == covered) return;
  }
}

}  // namespace tarv::http
