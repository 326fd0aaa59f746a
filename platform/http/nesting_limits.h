// Bounds on how deep a request's JSON and XML may nest, checked on the text before any parser
// sees it: the code that walks or prints what a parser builds may go one call deeper per level,
// and a few thousand levels would exhaust a thread's stack.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarv::http {

// Far above what any call of the platform sends (its documents nest a handful of levels).
inline constexpr size_t kMaxNesting = 64;

// True when the arrays and objects of the JSON `text` nest at most `limit` deep. Brackets inside
// strings do not count; text that is not JSON is left for the parser to refuse.
bool JsonNestingWithin(std::string_view text, size_t limit);

// True when the elements of the XML `text` nest at most `limit` deep. Comments, CDATA sections,
// processing instructions and declarations do not count; text that is not XML is left for the
// parser to refuse.
bool XmlNestingWithin(std::string_view text, size_t limit);

}  // namespace tarv::http
