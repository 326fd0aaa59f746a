// The server class Metodo: the thirteen methods the platform calls, each run in the call frame.
#pragma once

#include <vector>

#include "platform/http/server_method.h"
#include "restserver/call_environment.h"
#include "restserver/metodo_method.h"

namespace tarv::rest {

// The methods of Metodo with their parameters, trace words, error-row prefixes and bodies.
const std::vector<MetodoMethod>& MetodoMethods();

// Metodo as the REST dispatcher publishes it: "update" + each method's URL name, bound to the call
// frame. `environment` must outlive the class.
http::ServerClass MetodoClass(const CallEnvironment& environment);

}  // namespace tarv::rest
