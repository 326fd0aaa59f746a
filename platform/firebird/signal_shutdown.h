#pragma once

namespace tarv::fb {

// On SIGINT and SIGTERM the client library shuts down every connection of the process and lets the
// process run on, with dead connections. A program that ends itself on those signals, closing its
// connections as it unwinds, calls this once at start: the library then leaves its connections
// alone and the program's own handling runs (the library calls the handlers it found in place).
// False when the library refused the request.
bool LeaveConnectionsToTheProgramOnSignals();

}  // namespace tarv::fb
