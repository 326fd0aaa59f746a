// Gathers a call's arguments from the URL and the request body, and binds them to a method.
#pragma once

#include <string>
#include <vector>

#include "platform/http/argument.h"
#include "platform/http/http_message.h"
#include "platform/http/server_method.h"
#include "platform/status/result.h"
#include "platform/status/status.h"

namespace tarv::http {

// The text of the failure when a request body is not JSON.
inline constexpr const char* kInvalidJsonBody = "Message content is not a valid JSON value.";

// Appends the arguments of the request body to `arguments`. The body is JSON: an object whose
// only member is "_parameters" holding an array gives each element; any other value is one
// argument; an empty body gives none. When the query string and a form-encoded body together carry
// exactly one named field and the body is longer than one byte and starts with neither "[" nor
// "{", that field's value is parsed in place of the body. A body sent as ISO-8859-1 is read as
// such. Fails (kind kFailed), with the text of the refusal as its message, when the text nests
// deeper than kMaxNesting or holds more than kMaxJsonValues values (both checked before it is
// parsed), or with kInvalidJsonBody when it is not JSON.
Status AppendBodyArguments(const HttpRequest& request, std::vector<Argument>* arguments);

// `arguments` converted to the method's parameter types, in order. Fails (kind kFailed), with the
// text of the refusal as its message, when the count differs from the method's input parameters,
// an argument does not fit its type, or an XML document parameter nests its elements deeper than
// kMaxNesting.
Result<std::vector<ParamValue>> BindArguments(const ServerMethod& method,
                                              const std::vector<Argument>& arguments);

}  // namespace tarv::http
