// The description of a server class and its methods, as the REST dispatcher binds and calls them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/argument.h"

namespace tarv::http {

struct ParamSpec {
  std::string name;
  ParamType type = ParamType::kText;
  // A text that holds an XML document: its element nesting is bounded before the method runs.
  bool xml_document = false;
};

// What a method hands back: the reply text it set for the call, and its output parameter `Error`.
struct MethodReply {
  // The reply text; when the method sets none the caller gets the result envelope instead.
  std::optional<std::string> content;
  std::string error;
  // The call was left for the server's stop with nothing written: it is answered as the stop
  // answers the calls it refuses (503, kStopping), whatever the texts above.
  bool refused_for_stop = false;
};

// One server method. `name` is the full name the verb rule arrives at ("updateREST_GET_ALMACENES").
// `invoke` receives one value per input parameter, in order, each of the parameter's type.
struct ServerMethod {
  std::string name;
  std::vector<ParamSpec> params;
  std::function<MethodReply(const std::vector<ParamValue>&)> invoke;
  // Writes, and may wait for other writing calls (see HttpServer::Options::writes).
  bool writes = false;
};

struct ServerClass {
  std::string name;
  std::vector<ServerMethod> methods;
};

}  // namespace tarv::http
