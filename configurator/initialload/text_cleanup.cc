#include "configurator/initialload/text_cleanup.h"

#include <cstdio>

namespace tarv::configurator::initialload {

std::string EscapeString(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '/': out += "\\/"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(c) < 32) {
          char unit[7];
          std::snprintf(unit, sizeof unit, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += unit;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string RemplazaCad(std::string_view str_src, std::string_view str_dest, std::string_view text) {
  std::string result(text);
  if (str_dest.empty() || str_src.find(str_dest) != std::string_view::npos) return result;
  for (std::size_t found = result.find(str_dest); found != std::string::npos; found = result.find(str_dest)) {
    result.replace(found, str_dest.size(), str_src);
  }
  return result;
}

std::string CadenaValida(std::string_view cadena, bool& correcta) {
  const std::string cleaned = RemplazaCad("", "\x1E", RemplazaCad("", "\x1F", cadena));
  correcta = cleaned.size() == cadena.size();
  return cleaned;
}

}  // namespace tarv::configurator::initialload
