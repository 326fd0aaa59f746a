// Gives the memory the allocator holds free back to the system. glibc keeps what a large request
// freed (its body, a parsed tree) in its arenas for later use, so that without this the resident
// memory of the process only ever grows to the largest burst it has served.
#pragma once

namespace tarv::http {

// Returns the free pages of every allocator arena to the system. Called from several threads at
// once, one of them does the work, covering what the others freed before they called.
void ReturnFreedMemory();

}  // namespace tarv::http
