// The frame every method of Metodo runs in: its own call database, the request trace, the
// connection, the access-key check, the body, and the failure path with its error rows.
#pragma once

#include <vector>

#include "platform/http/server_method.h"
#include "restserver/call_environment.h"
#include "restserver/metodo_method.h"

namespace tarv::rest {

// The module name of the REST server's error rows.
inline constexpr const char* kWebServiceModule = "Web Service";

// Runs one call of `method` with `values` (one per parameter) and returns its reply text, which
// is also the output `Error` when the call ends on an error. Never throws.
http::MethodReply RunCall(const MetodoMethod& method, const CallEnvironment& environment,
                          const std::vector<http::ParamValue>& values);

// `method` as the REST dispatcher publishes it: named "update" + its URL name, run by RunCall.
// `method` and `environment` must outlive the result.
http::ServerMethod ServerMethodOf(const MetodoMethod& method, const CallEnvironment& environment);

}  // namespace tarv::rest
