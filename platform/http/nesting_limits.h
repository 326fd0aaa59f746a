// Bounds on how deep a request's JSON and XML may nest, and on how many values its JSON holds,
// checked on the text before any parser sees it: the code that walks or prints what a parser builds
// may go one call deeper per level, and a few thousand levels would exhaust a thread's stack; a
// parsed value takes tens of bytes, so a body of small values ("[[],[],...]") would otherwise cost
// some forty times its size in memory before it could be refused.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarv::http {

// Far above what any call of the platform sends (its documents nest a handful of levels).
inline constexpr size_t kMaxNesting = 64;

// Far above what any call of the platform sends: its arguments are a handful of texts (an order
// document travels as one text), and even an order of 1,500 lines with its free fields written out
// as JSON would hold some 25,000 values. A tree of this many values takes a few megabytes.
inline constexpr size_t kMaxJsonValues = 100000;

enum class JsonBound { kWithin, kTooDeep, kTooManyValues };

// Checks the JSON `text` in one pass: its arrays and objects nest at most `max_depth` deep, and it
// holds at most `max_values` values. The values are counted as one plus the commas and the opening
// brackets, which is never less than the values, members and containers of well-formed text.
// Brackets and commas inside strings do not count; text that is not JSON is left for the parser
// to refuse.
JsonBound CheckJsonBounds(std::string_view text, size_t max_depth, size_t max_values);

// True when the elements of the XML `text` nest at most `limit` deep. Comments, CDATA sections,
// processing instructions and declarations do not count; text that is not XML is left for the
// parser to refuse.
bool XmlNestingWithin(std::string_view text, size_t limit);

}  // namespace tarv::http
