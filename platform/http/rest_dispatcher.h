// The REST convention of the platform's calls: "/<server context>/<REST context>/<class>/<name>"
// followed by argument segments; the verb picks the method (POST "update" + name, PUT "accept" +
// name, DELETE "cancel" + name, GET the name as given); arguments come from the segments and then
// from the JSON body. Thread safe: Dispatch may run on many threads at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_message.h"
#include "platform/http/server_method.h"
#include "platform/http/session_store.h"

namespace tarv::http {

class RestDispatcher {
 public:
  // `server_context` and `rest_context` are single path words ("qorin", "tarv").
  RestDispatcher(std::string server_context, std::string rest_context,
                 std::vector<ServerClass> classes, SessionStore& sessions);

  // True for every path that belongs to the server context ("/qorin" followed by anything): such
  // requests are the dispatcher's, whether or not they name a method.
  bool Owns(std::string_view raw_path) const;

  // Runs the method the request names. The method's reply text goes out with status 200 (201 for
  // PUT), as ISO-8859-1 text/html; one blank alone becomes an empty body; no reply text gives the
  // envelope {"result":[Error,""]}. Every reply carries the session pragma. Requests that name no
  // method, or whose arguments do not bind, get a JSON {"error": ...} reply and run nothing.
  HttpResponse Dispatch(const HttpRequest& request) const;

  // Whether the method that `verb` on `raw_path` names writes; false when it names none.
  bool Writes(std::string_view verb, std::string_view raw_path) const;

 private:
  const ServerMethod* FindMethod(std::string_view class_name, std::string_view method_name) const;
  // The method `verb` on the decoded path `segments` names; none when it names none.
  const ServerMethod* MethodAt(std::string_view verb,
                               const std::vector<std::string>& segments) const;

  std::string server_context_;
  std::string rest_context_;
  std::vector<ServerClass> classes_;
  SessionStore& sessions_;
};

}  // namespace tarv::http
