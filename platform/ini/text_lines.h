#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarv::ini {

// A text file as a list of lines, for files that are changed line by line and written back: the text
// written back differs from the text read only in the lines that changed. LF and CR LF line ends are
// both read; the line end of the first line is used for the whole text written back (LF for a text
// without one). A leading UTF-8 byte order mark is remembered and written back.
struct TextLines {
  std::vector<std::string> lines;  // without their line ends
  std::string line_end = "\n";
  bool byte_order_mark = false;

  static TextLines Parse(std::string_view text);

  // The whole text, every line ended with `line_end`.
  std::string ToText() const;

  // One past the last line in [begin, end) that holds more than blanks (spaces, tabs); `begin` when
  // there is none. Where a new line goes at the end of a block, so that blank lines after the block
  // stay after it.
  std::size_t EndOfContent(std::size_t begin, std::size_t end) const;
};

// `text` without the blanks (spaces, tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace tarv::ini
