// Gives the memory the allocator holds free back to the system. glibc keeps what a large request
// freed (its body, a parsed tree) in its arenas for later use, so that without this the resident
// memory of the process only ever grows to the largest burst it has served.
#pragma once

#include <cstddef>

namespace tarv::http {

// The size from which a block is a mapping of its own (see KeepLargeBlocksOutOfTheHeap).
inline constexpr std::size_t kOwnMappingFrom = 128 * 1024;

// Makes every block of `bytes` or more a mapping of its own, unmapped (given back to the system) as
// soon as it is freed, for the whole process. glibc starts there too, but raises that size up to
// 32 MB each time such a block is freed, so that after a few large requests their bodies come from
// the arenas, where they stay once freed; fixing the size stops that. Call once, at program start.
void KeepLargeBlocksOutOfTheHeap(std::size_t bytes = kOwnMappingFrom);

// Returns the free pages of every allocator arena to the system. Called from several threads at
// once, one of them does the work, covering what the others freed before they called.
void ReturnFreedMemory();

}  // namespace tarv::http
