#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarv::ini {

// A text file as a list of lines, for files that are changed line by line and written back: the
// text written back differs from the text read only in the lines that changed. Every line keeps its
// own line end (LF or CR LF; a lone CR is part of the line), and a text whose last line has no line
// end is written back without one. A line added to the text takes the line end of the text's first
// line (LF for a text without one). A leading UTF-8 byte order mark is remembered and written back.
class TextLines {
 public:
  // An empty text: no lines, LF line ends.
  TextLines() = default;

  static TextLines Parse(std::string_view text);

  // The whole text: every line followed by its line end, the last one only when the text had one.
  std::string ToText() const;

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }

  // The text of line `index` (< size()), without its line end.
  const std::string& operator[](std::size_t index) const { return lines_[index].text; }
  std::string& operator[](std::size_t index) { return lines_[index].text; }
  const std::string& back() const { return lines_.back().text; }

  // The texts of every line, without their line ends.
  std::vector<std::string> Texts() const;

  // Inserts a line holding `text` before line `index` (size() appends it).
  void Insert(std::size_t index, std::string text);
  void Append(std::string text) { Insert(size(), std::move(text)); }

  // Removes the lines [first, last).
  void Erase(std::size_t first, std::size_t last);

  // One past the last line in [begin, end) that holds more than blanks (spaces, tabs); `begin` when
  // there is none. Where a new line goes at the end of a block, so that blank lines after the block
  // stay after it.
  std::size_t EndOfContent(std::size_t begin, std::size_t end) const;

 private:
  struct Line {
    std::string text;
    std::string_view end;  // "\n" or "\r\n"; empty for a last line read without one
  };

  std::vector<Line> lines_;
  std::string_view new_line_end_ = "\n";  // the line end of lines added
  bool ends_with_line_end_ = true;        // whether the last line is written with its line end
  bool byte_order_mark_ = false;
};

// `text` without the blanks (spaces, tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace tarv::ini
