/*
 * Generates the JavaScript client text. It starts with a fixed prologue holding the shared
 * TarvRestCall helper. Then comes one constructor function per server class, with one member
 * function per method. Last comes JSProxyClassList, which maps each class name to its method
 * names. MethodFunction writes a doc block from the parameter specs, then a TarvRestCall call that
 * carries the arguments as an array.
 */
#include "restserver/js_client.h"

namespace tarv::rest {
namespace {

constexpr const char* kPrologue =
    R"(// JavaScript client of the Tarv REST server, written by the server itself.
// Each method posts its arguments to the server and passes the reply text to onDone,
// or the HTTP status and reply text to onFail.

function TarvRestCall(baseUrl, verb, path, args, onDone, onFail) {
  var request = new XMLHttpRequest();
  request.open(verb, baseUrl + path, true);
  request.setRequestHeader("Content-Type", "application/json");
  request.onreadystatechange = function () {
    if (request.readyState !== 4) return;
    if (request.status >= 200 && request.status < 300) {
      if (onDone) onDone(request.responseText);
    } else if (onFail) {
      onFail(request.status, request.responseText);
    }
  };
  request.send(args.length > 0 ? JSON.stringify({ _parameters: args }) : null);
}
)";

// A type outside the three listed gives an empty type name in the doc block.
const char* TypeName(http::ParamType type) {
  switch (type) {
    case http::ParamType::kText:
      return "string";
    case http::ParamType::kInteger:
      return "Integer";
    case http::ParamType::kFloat:
      return "Double";
  }
  return "";
}

std::string MethodFunction(const std::string& class_name, const http::ServerMethod& method,
                           const std::string& rest_prefix) {
  static constexpr std::string_view kUpdate = "update";
  // Example: "updateREST_NUEVO_PEDIDO" is posted to prefix + class + "/REST_NUEVO_PEDIDO"; a name
  // without the prefix is fetched with GET under its full name.
  bool posted = method.name.starts_with(kUpdate);
  std::string url_name = posted ? method.name.substr(kUpdate.size()) : method.name;
  std::string doc = "\n  /*\n";
  std::string names;
  for (const http::ParamSpec& param : method.params) {
    doc += "   * @param " + param.name + " [in] - Type on server: " + TypeName(param.type) + "\n";
    names += param.name + ", ";
  }
  doc += "   * @return the reply text, to onDone\n   */\n";
  // names keeps its trailing ", " so that onDone follows it in the parameter list; list drops
  // those two characters for the array, so a method without parameters sends [].
  std::string list = names.empty() ? "" : names.substr(0, names.size() - 2);
  return doc + "  this." + method.name + " = function (" + names + "onDone, onFail) {\n" +
         "    TarvRestCall(this.baseUrl, \"" + (posted ? "POST" : "GET") + "\", \"" + rest_prefix +
         class_name + "/" + url_name + "\", [" + list + "], onDone, onFail);\n  };\n";
}

}  // namespace

std::string GenerateJsClient(const std::vector<http::ServerClass>& classes,
                             const std::string& rest_prefix) {
  std::string script = kPrologue;
  std::string class_list;
  for (const http::ServerClass& server_class : classes) {
    script +=
        "\nfunction " + server_class.name + "(baseUrl)\n{\n  this.baseUrl = baseUrl || \"\";\n";
    std::string method_names;
    for (const http::ServerMethod& method : server_class.methods) {
      script += MethodFunction(server_class.name, method, rest_prefix);
      // Only the first name gets its opening quote without a comma before it, which gives "a","b".
      method_names += (method_names.empty() ? "\"" : ",\"") + method.name + "\"";
    }
    script += "}\n";
    class_list +=
        (class_list.empty() ? "\"" : ",\"") + server_class.name + "\": [" + method_names + "]";
  }
  // Example: one class Metodo with one method updateX gives {"Metodo": ["updateX"]}.
  script += "\nvar JSProxyClassList = {" + class_list + "};\n";
  return script;
}

}  // namespace tarv::rest
