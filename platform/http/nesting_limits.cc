/*
 * Both checks scan the text once with counters only, never building a tree. The JSON check tracks
 * only whether it is inside a string; the XML check counts depth over the pieces MarkupWalker
 * yields.
 */
#include "platform/http/nesting_limits.h"

#include <optional>

#include "platform/xml/markup_walker.h"

namespace tarv::http {

JsonBound CheckJsonBounds(std::string_view text, size_t max_depth, size_t max_values) {
  size_t depth = 0;
  // Starts at one for the top-level value. For "[1,2]", the "[" brings it to 2 and the comma to 3.
  size_t values = 1;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so \" does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return JsonBound::kTooDeep;
      if (++values > max_values) return JsonBound::kTooManyValues;
    } else if (c == ',') {
      if (++values > max_values) return JsonBound::kTooManyValues;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return JsonBound::kWithin;
}

bool XmlNestingWithin(std::string_view text, size_t limit) {
  size_t depth = 0;
  xml::MarkupWalker walker(text);
  while (const std::optional<xml::Piece> piece = walker.Next()) {
    if (piece->kind == xml::PieceKind::kEndTag) {
      if (depth > 0) --depth;
    } else if (piece->kind == xml::PieceKind::kStartTag && !piece->self_closing) {
      if (++depth > limit) return false;
    }
  }
  return true;
}

}  // namespace tarv::http
