/*
 * Turns an HTTP request body into method arguments and checks them against a method's declared
 * parameters. AppendBodyArguments() decodes the body and bounds its JSON depth and value count
 * before parsing. It then adds either each element of a lone "_parameters" array or the whole body
 * as one argument. BindArguments() needs exactly one argument per parameter, converts each in
 * order and fails on the first that does not fit.
 */
#include "platform/http/argument_binder.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/text/latin1.h"
#include "platform/http/nesting_limits.h"

namespace tarv::http {
namespace {

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool DeclaresLatin1(const std::string& content_type) {
  std::string lowered = Lowercase(content_type);
  // Any mention of iso-8859-1 or latin1 anywhere in the content type counts, in any letter case.
  return lowered.find("iso-8859-1") != std::string::npos ||
         lowered.find("latin1") != std::string::npos;
}

const char* TypeName(ParamType type) {
  switch (type) {
    case ParamType::kText:
      return "text";
    case ParamType::kInteger:
      return "integer";
    case ParamType::kFloat:
      return "floating point";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace

Status AppendBodyArguments(const HttpRequest& request, std::vector<Argument>* arguments) {
  // The body is read where it lies unless it must be converted: it may be tens of megabytes.
  std::string converted;
  std::string_view text = request.body;
  if (DeclaresLatin1(request.content_type)) {
    converted = latin1::ToUtf8(request.body);
    text = converted;
  }
  // With exactly one entry in request.fields and a body longer than one character that does not
  // open a JSON array or object, that entry's value is parsed instead, without Latin-1 conversion.
  if (request.fields.size() == 1 && text.size() > 1 && text.front() != '[' && text.front() != '{') {
    text = request.fields.front().second;
  }
  // An empty body adds no arguments and succeeds.
  if (text.empty()) return Status::OK();
  // The bounds are checked on the raw text, so an overly deep or large body is refused before any
  // JSON tree is built.
  switch (CheckJsonBounds(text, kMaxNesting, kMaxJsonValues)) {
    case JsonBound::kWithin:
      break;
    case JsonBound::kTooDeep:
      return Status::Failed("Message content nests deeper than " + std::to_string(kMaxNesting) +
                            " levels.");
    case JsonBound::kTooManyValues:
      return Status::Failed("Message content holds more than " + std::to_string(kMaxJsonValues) +
                            " values.");
  }
  // Without exceptions, invalid JSON comes back as a discarded value instead of throwing.
  nlohmann::json body = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded()) return Status::Failed(kInvalidJsonBody);
  // {"_parameters": [1, "a"]} gives two arguments; an object with other keys as well, or with a
  // "_parameters" that is not an array, becomes one argument holding its JSON text.
  if (body.is_object() && body.size() == 1 && body.contains("_parameters") &&
      body["_parameters"].is_array()) {
    for (const nlohmann::json& element : body["_parameters"]) {
      arguments->push_back(Argument::FromJson(element));
    }
  } else {
    arguments->push_back(Argument::FromJson(body));
  }
  return Status::OK();
}

Result<std::vector<ParamValue>> BindArguments(const ServerMethod& method,
                                              const std::vector<Argument>& arguments) {
  // The counts must match exactly; no parameter may be left out.
  if (arguments.size() != method.params.size()) {
    return Status::Failed(
        "Method " + method.name + " takes " + std::to_string(method.params.size()) +
        " arguments; the request carries " + std::to_string(arguments.size()) + ".");
  }
  std::vector<ParamValue> values;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const ParamSpec& param = method.params[i];
    ParamValue value;
    if (!arguments[i].ConvertTo(param.type, &value)) {
      return Status::Failed("Argument " + param.name + " of method " + method.name +
                            " is not a valid " + TypeName(param.type) + " value.");
    }
    // The nesting of an XML document argument is checked on its converted text, after the type
    // conversion has succeeded.
    if (param.xml_document && !XmlNestingWithin(std::get<std::string>(value), kMaxNesting)) {
      return Status::Failed("Argument " + param.name + " of method " + method.name +
                            " nests its elements deeper than " + std::to_string(kMaxNesting) +
                            " levels.");
    }
    values.push_back(std::move(value));
  }
  return values;
}

}  // namespace tarv::http
