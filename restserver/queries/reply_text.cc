#include "restserver/queries/reply_text.h"

namespace tarv::rest::queries {

std::string EscapeXml(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string Wrapped(std::string_view tag, std::string_view value) {
  std::string text;
  text.append("<").append(tag).append(">");
  text.append(EscapeXml(value));
  text.append("</").append(tag).append(">");
  return text;
}

std::string Element(std::string_view tag, std::string_view value) {
  return Wrapped(tag, value) + kCr;
}

}  // namespace tarv::rest::queries
