// The JavaScript client of the server classes: one function per server method, each posting its
// arguments in the REST convention ({"_parameters": [...]}) and handing back the reply text.
#pragma once

#include <string>
#include <vector>

#include "platform/http/server_method.h"

namespace tarv::rest {

// The client's source. `rest_prefix` is the path before the class name ("/qorin/tarv/"). Methods
// whose names start with "update" are called with POST and the rest of the name, as the server
// expects; any other method with GET and its full name.
std::string GenerateJsClient(const std::vector<http::ServerClass>& classes,
                             const std::string& rest_prefix);

}  // namespace tarv::rest
