/*
 * Cleans texts before they enter the initial load's documents: a JSON escape that also escapes
 * slashes, a repeated substring replacement, and removal of the unit and record separators.
 */
#include "configurator/initialload/text_cleanup.h"

#include "service/platform/escape_string.h"

namespace tarv::configurator::initialload {

std::string EscapeString(std::string_view value) {
  // The minimal JSON escape writes no slash of its own, so the slashes escaped after it are the
  // value's.
  const std::string escaped = service::EscapeJsonMinimal(value);
  std::string out;
  out.reserve(escaped.size());
  for (const char c : escaped) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

std::string RemplazaCad(std::string_view str_src, std::string_view str_dest,
                        std::string_view text) {
  std::string result(text);
  if (str_dest.empty() || str_src.find(str_dest) != std::string_view::npos) return result;
  // Each pass searches again from the start, so an occurrence formed by a replacement is replaced
  // too: with str_dest "ab", empty str_src and text "aabb", the first pass leaves "ab" and the
  // second leaves "".
  for (std::size_t found = result.find(str_dest); found != std::string::npos;
       found = result.find(str_dest)) {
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
