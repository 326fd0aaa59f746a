#include "platform/http/nesting_limits.h"

namespace tarv::http {
namespace {

// The position just after the first `end` at or after `from`, or the end of `text`.
size_t After(std::string_view text, size_t from, std::string_view end) {
  const size_t found = text.find(end, from);
  return found == std::string_view::npos ? text.size() : found + end.size();
}

// The position just after the ">" that closes the tag starting at `from`, skipping quoted attribute
// values; `self_closing` tells whether the tag ends with "/>".
size_t AfterTag(std::string_view text, size_t from, bool* self_closing) {
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      *self_closing = i > from && text[i - 1] == '/';
      return i + 1;
    }
  }
  *self_closing = false;
  return text.size();
}

}  // namespace

JsonBound CheckJsonBounds(std::string_view text, size_t max_depth, size_t max_values) {
  size_t depth = 0;
  size_t values = 1;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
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
  size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      i = After(text, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = After(text, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = After(text, i + 2, "?>");
    } else if (rest.starts_with("<!")) {
      i = After(text, i + 2, ">");
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      i = After(text, i + 2, ">");
    } else {
      bool self_closing = false;
      i = AfterTag(text, i + 1, &self_closing);
      if (!self_closing && ++depth > limit) return false;
    }
  }
  return true;
}

}  // namespace tarv::http
