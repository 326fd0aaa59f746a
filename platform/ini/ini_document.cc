#include "platform/ini/ini_document.h"

#include <charconv>
#include <stdexcept>

namespace tarv::ini {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

// What one line of the text is, with its name and value when it has them.
struct Line {
  enum class Kind { kOther, kSection, kEntry } kind = Kind::kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // entry value, trimmed, quotes still on
};

Line Classify(std::string_view text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';') return {};
  if (trimmed.front() == '[') {
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos) return {};
    return {Line::Kind::kSection, Trim(trimmed.substr(1, close - 1)), {}};
  }
  const auto equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view key = Trim(trimmed.substr(0, equals));
  if (key.empty()) return {};
  return {Line::Kind::kEntry, key, Trim(trimmed.substr(equals + 1))};
}

bool HasLineBreakOrZero(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

bool IsBareName(std::string_view name) {
  return !name.empty() && Trim(name) == name && !HasLineBreakOrZero(name);
}

void CheckNames(std::string_view section, std::string_view key) {
  if (!IsBareName(section) || section.find(']') != section.npos) {
    throw std::invalid_argument("invalid INI section name [" + std::string(section) + "]");
  }
  if (!IsBareName(key) || key.find('=') != key.npos || key.front() == '[' || key.front() == ';') {
    throw std::invalid_argument("invalid INI key name \"" + std::string(key) + "\" in [" +
                                std::string(section) + "]");
  }
}

// The text written after "key=": quoted when the profile reader would otherwise change the value.
std::string EncodeValue(std::string_view value) {
  const bool needs_quotes = !value.empty() && (Trim(value).size() != value.size() || IsQuoted(value));
  return needs_quotes ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::string EntryLine(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + EncodeValue(value);
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  if (text.starts_with(kByteOrderMark)) {
    document.byte_order_mark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  const auto first_break = text.find('\n');
  if (first_break != text.npos && first_break > 0 && text[first_break - 1] == '\r')
    document.line_end_ = "\r\n";
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    document.lines_.emplace_back(line);
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
  }
  return document;
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line line = Classify(lines_[i]);
    if (line.kind == Line::Kind::kSection && SameName(line.name, section)) return i;
  }
  return std::nullopt;
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && Classify(lines_[i]).kind != Line::Kind::kSection) ++i;
  return i;
}

std::optional<std::size_t> IniDocument::FindKey(std::size_t header, std::string_view key) const {
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const Line line = Classify(lines_[i]);
    if (line.kind == Line::Kind::kEntry && SameName(line.name, key)) return i;
  }
  return std::nullopt;
}

std::string IniDocument::GetString(std::string_view section, std::string_view key,
                                   std::string_view default_value) const {
  const auto header = FindSection(section);
  const auto entry = header ? FindKey(*header, key) : std::nullopt;
  if (!entry) return std::string(default_value);
  std::string_view value = Classify(lines_[*entry]).value;
  if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
  return std::string(value);
}

int IniDocument::GetInteger(std::string_view section, std::string_view key, int default_value) const {
  const std::string text = GetString(section, key);
  std::string_view digits = Trim(text);
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.starts_with('-')) return default_value;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return default_value;
  return value;
}

void IniDocument::SetString(std::string_view section, std::string_view key, std::string_view value) {
  CheckNames(section, key);
  if (HasLineBreakOrZero(value)) {
    throw std::invalid_argument("the value of INI key \"" + std::string(key) + "\" in [" +
                                std::string(section) + "] holds a line break or zero byte");
  }
  const auto header = FindSection(section);
  if (!header) {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(EntryLine(key, value));
    return;
  }
  if (const auto entry = FindKey(*header, key)) {
    // Keep the key as the file spells it, and whatever stood before it on the line.
    std::string& line = lines_[*entry];
    line = line.substr(0, line.find('=') + 1) + EncodeValue(value);
    return;
  }
  // After the last non-blank line of the section, so that blank lines before the next section stay
  // where they are.
  std::size_t insert_at = SectionEnd(*header);
  while (insert_at > *header + 1 && Trim(lines_[insert_at - 1]).empty()) --insert_at;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), EntryLine(key, value));
}

void IniDocument::SetInteger(std::string_view section, std::string_view key, int value) {
  SetString(section, key, std::to_string(value));
}

std::string IniDocument::ToText() const {
  std::string text(byte_order_mark_ ? kByteOrderMark : std::string_view());
  for (const auto& line : lines_) text += line + line_end_;
  return text;
}

}  // namespace tarv::ini
