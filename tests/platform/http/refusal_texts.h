// The refusal texts that the HTTP server's tests expect, written out as the callers read them, so
// that a change of the server's own constant is caught.
#pragma once

namespace tarv::http {

// The reply to a request beyond the limit of requests at work (two blanks after the period).
inline constexpr char kBusyReply[] =
    "Maximum number of concurrent connections exceeded.  Please try again later";

}  // namespace tarv::http
