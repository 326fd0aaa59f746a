#include "platform/xml/node_count.h"

#include <algorithm>

namespace tarv::xml {

namespace {

// The position just after the first `end` at or after `from`, or the end of `text`.
std::size_t After(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t found = text.find(end, from);
  return found == std::string_view::npos ? text.size() : found + end.size();
}

}  // namespace

std::size_t CountNodes(std::string_view text, std::size_t limit) {
  std::size_t nodes = 0;
  std::size_t i = 0;
  while (i < text.size() && nodes <= limit) {
    if (text[i] != '<') {
      // Text up to the next markup: a node unless it is blanks only.
      const std::size_t markup = std::min(text.find('<', i), text.size());
      if (text.find_first_not_of(" \t\r\n", i) < markup) ++nodes;
      i = markup;
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("</")) {
      i = After(text, i + 2, ">");  // ends an element counted at its start tag
      continue;
    }
    ++nodes;
    if (rest.starts_with("<!--")) {
      i = After(text, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = After(text, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = After(text, i + 2, "?>");
    } else if (rest.starts_with("<!")) {
      i = After(text, i + 2, ">");
    } else {
      // A start tag: one more node per attribute, told by its "=" outside the quoted values.
      char quote = 0;
      for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          ++nodes;
        } else if (c == '>') {
          ++i;
          break;
        }
      }
    }
  }
  return nodes;
}

}  // namespace tarv::xml
