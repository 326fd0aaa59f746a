/*
 * Splits a text into lines that each keep their own LF or CR LF end, lets callers edit them, and
 * rebuilds the text from them. Parse records three things that ToText and Insert rely on: whether
 * a byte order mark led the text, whether the last line had an end, and the first line's end,
 * which is reused for added lines. An empty text parses to no lines, ends with a line end, and
 * uses LF.
 */
#include "platform/ini/text_lines.h"

#include <algorithm>

namespace tarv::ini {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLf = "\n";
constexpr std::string_view kCrLf = "\r\n";

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // find_last_not_of cannot miss here, since a non-blank exists: "  a b\t" gives first 2 and last
  // 4, so the length is 3 and the result is "a b".
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

TextLines TextLines::Parse(std::string_view text) {
  TextLines result;
  if (text.starts_with(kByteOrderMark)) {
    result.byte_order_mark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  // One line per '\n' plus one for a trailing unterminated line is an upper bound, so the pushes
  // below never reallocate.
  result.lines_.reserve(static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
  while (!text.empty()) {
    const auto break_at = text.find('\n');
    if (break_at == std::string_view::npos) {
      result.lines_.push_back({std::string(text), {}});
      // The unterminated last line keeps an empty end, and this flag stops ToText from adding one
      // after it.
      result.ends_with_line_end_ = false;
      break;
    }
    // The break_at > 0 test keeps a line starting at '\n' from reading before the text; a CR
    // anywhere else stays in the line's text.
    const bool crlf = break_at > 0 && text[break_at - 1] == '\r';
    result.lines_.push_back(
        {std::string(text.substr(0, crlf ? break_at - 1 : break_at)), crlf ? kCrLf : kLf});
    text.remove_prefix(break_at + 1);
  }
  if (!result.lines_.empty() && !result.lines_.front().end.empty())
    result.new_line_end_ = result.lines_.front().end;
  return result;
}

std::string TextLines::ToText() const {
  std::string text(byte_order_mark_ ? kByteOrderMark : std::string_view());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i].text;
    // An empty end can only come from the unterminated last line; once a line is appended after
    // it, it gets new_line_end_. Parsing "a" and appending "b" writes "a\nb".
    if (i + 1 < lines_.size() || ends_with_line_end_)
      text += lines_[i].end.empty() ? new_line_end_ : lines_[i].end;
  }
  return text;
}

std::vector<std::string> TextLines::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(lines_.size());
  for (const Line& line : lines_) texts.push_back(line.text);
  return texts;
}

void TextLines::Insert(std::size_t index, std::string text) {
  // `index` must be at most size().
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                Line{std::move(text), new_line_end_});
}

void TextLines::Erase(std::size_t first, std::size_t last) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
               lines_.begin() + static_cast<std::ptrdiff_t>(last));
}

std::size_t TextLines::EndOfContent(std::size_t begin, std::size_t end) const {
  while (end > begin && TrimBlanks(lines_[end - 1].text).empty()) --end;
  return end;
}

}  // namespace tarv::ini
