#include "platform/ini/text_lines.h"

namespace tarv::ini {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

TextLines TextLines::Parse(std::string_view text) {
  TextLines result;
  if (text.starts_with(kByteOrderMark)) {
    result.byte_order_mark = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  const auto first_break = text.find('\n');
  if (first_break != text.npos && first_break > 0 && text[first_break - 1] == '\r') result.line_end = "\r\n";
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    result.lines.emplace_back(line);
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
  }
  return result;
}

std::string TextLines::ToText() const {
  std::string text(byte_order_mark ? kByteOrderMark : std::string_view());
  for (const auto& line : lines) text += line + line_end;
  return text;
}

std::size_t TextLines::EndOfContent(std::size_t begin, std::size_t end) const {
  while (end > begin && TrimBlanks(lines[end - 1]).empty()) --end;
  return end;
}

}  // namespace tarv::ini
