#include "platform/http/rest_dispatcher.h"

#include <nlohmann/json.hpp>

#include "platform/http/argument_binder.h"
#include "platform/http/http_server.h"
#include "platform/http/percent_decoding.h"
#include "platform/text/latin1.h"

namespace tarv::http {
namespace {

// JSON text of `value`; bytes that are not UTF-8 (they may come from the URL) are replaced.
std::string JsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Used for errors the dispatcher finds itself, before any method runs: status 404 with message "x"
// gives the body {"error":"x"}.
HttpResponse FrameworkError(int status, const std::string& message) {
  HttpResponse response;
  response.status = status;
  response.content_type = "application/json";
  response.body = JsonText(nlohmann::json{{"error", message}});
  return response;
}

// The method name a verb calls for the name in the URL; empty for verbs without methods. HEAD asks
// only for a reply's header, so it runs no method.
std::string MethodNameFor(std::string_view verb, const std::string& url_name) {
  // With the URL name "Almacen", POST looks for "updateAlmacen", while GET looks for "Almacen"
  // unchanged.
  if (verb == "POST") return "update" + url_name;
  if (verb == "PUT") return "accept" + url_name;
  if (verb == "DELETE") return "cancel" + url_name;
  if (verb == "GET") return url_name;
  return {};
}

HttpResponse MethodResponse(std::string_view verb, const MethodReply& reply) {
  // A refusal for the server's stop takes precedence over both the content and the error text.
  if (reply.refused_for_stop) return HttpResponse{503, kLatin1Html, kStopping, {}};
  HttpResponse response;
  response.status = verb == "PUT" ? 201 : 200;
  if (reply.content) {
    response.content_type = kLatin1Html;
    // A single blank stands for an empty reply, so " " gives an empty body; any other text is
    // converted from UTF-8 to Latin-1.
    response.body = *reply.content == " " ? std::string() : latin1::FromUtf8(*reply.content);
  } else {
    response.content_type = "application/json";
    // The error text "E1" gives the body {"result":["E1",""]}.
    response.body = JsonText(nlohmann::json{{"result", {reply.error, ""}}});
  }
  return response;
}

}  // namespace

RestDispatcher::RestDispatcher(std::string server_context, std::string rest_context,
                               std::vector<ServerClass> classes, SessionStore& sessions)
    : server_context_(std::move(server_context)),
      rest_context_(std::move(rest_context)),
      classes_(std::move(classes)),
      sessions_(sessions) {}

// Works on the raw, undecoded path: the context must appear literally right after the first slash.
// With the context "qorin", "/qorin" passes because its 6 characters are more than 5, and
// "/qorin/x" passes too.
bool RestDispatcher::Owns(std::string_view raw_path) const {
  return raw_path.size() > server_context_.size() && raw_path.front() == '/' &&
         raw_path.substr(1, server_context_.size()) == server_context_;
}

const ServerMethod* RestDispatcher::FindMethod(std::string_view class_name,
                                               std::string_view method_name) const {
  // Linear scan: the first class and the first method with matching names win, so a duplicate name
  // hides any later one.
  for (const ServerClass& server_class : classes_) {
    if (server_class.name != class_name) continue;
    for (const ServerMethod& method : server_class.methods) {
      if (method.name == method_name) return &method;
    }
  }
  return nullptr;
}

const ServerMethod* RestDispatcher::MethodAt(std::string_view verb,
                                             const std::vector<std::string>& segments) const {
  // segments: server context, REST context, class, name, arguments...
  if (segments.size() < 4 || segments[0] != server_context_ || segments[1] != rest_context_)
    return nullptr;
  return FindMethod(segments[2], MethodNameFor(verb, segments[3]));
}

bool RestDispatcher::Writes(std::string_view verb, std::string_view raw_path) const {
  if (!Owns(raw_path)) return false;
  // Owns is checked first, so paths outside the server context are never decoded.
  const ServerMethod* method = MethodAt(verb, DecodePathSegments(raw_path));
  return method != nullptr && method->writes;
}

HttpResponse RestDispatcher::Dispatch(const HttpRequest& request) const {
  std::vector<std::string> segments = DecodePathSegments(request.path);
  // This is the same check MethodAt makes, repeated here so that a path outside the REST context
  // gets a message distinct from a missing method.
  if (segments.size() < 4 || segments[0] != server_context_ || segments[1] != rest_context_) {
    return FrameworkError(404, "No REST method at this path.");
  }
  const ServerMethod* method = MethodAt(request.method, segments);
  if (method == nullptr) {
    // For verbs without a method name, such as HEAD, the message shows the URL name instead of an
    // empty name.
    const std::string method_name = MethodNameFor(request.method, segments[3]);
    return FrameworkError(404, "Server method " + segments[2] + "." +
                                   (method_name.empty() ? segments[3] : method_name) +
                                   " not found.");
  }

  std::vector<Argument> arguments;
  // Segments after the name are positional arguments, kept in path order and placed ahead of any
  // arguments from the body.
  for (size_t i = 4; i < segments.size(); ++i) {
    arguments.push_back(Argument::FromPathSegment(segments[i]));
  }
  // A body that cannot be turned into arguments ends the request with 400.
  if (const Status body = AppendBodyArguments(request, &arguments); !body.ok()) {
    return FrameworkError(400, body.message());
  }
  // Binding is checked against the method's params; a failure returns 400 with the binder's own
  // message.
  const Result<std::vector<ParamValue>> values = BindArguments(*method, arguments);
  if (!values.ok()) return FrameworkError(400, values.status().message());

  // The session is touched only after binding succeeds, so a rejected request neither makes nor
  // renews one; a missing or unknown dssession value gets a new id.
  SessionStore::Use session = sessions_.Touch(SessionIdFromPragma(request.pragma));
  HttpResponse response = MethodResponse(request.method, method->invoke(*values));
  // With a 30-minute time-out the header reads "dssession=<id>,dssessionexpires=1800000", because
  // the count is in milliseconds.
  response.headers.emplace_back("Pragma", "dssession=" + session.id + ",dssessionexpires=" +
                                              std::to_string(session.expires_in.count()));
  return response;
}

}  // namespace tarv::http
