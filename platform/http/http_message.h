// The request and reply as the REST layer sees them, independent of the HTTP library underneath.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarv::http {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // raw, still percent-encoded, without the query string
  // Named fields of the query string and of a form-encoded body, decoded, in arrival order.
  std::vector<std::pair<std::string, std::string>> fields;
  std::string content_type;
  std::string pragma;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers
};

// The content type of every reply text: the platform reads the bytes as Latin-1.
inline constexpr const char* kLatin1Html = "text/html; charset=ISO-8859-1";

}  // namespace tarv::http
