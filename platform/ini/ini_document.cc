/*
 * Keeps an INI file as TextLines and answers every query by rescanning those lines: Classify turns
 * one line into a section header, an entry or anything else, FindSection and FindKey walk the
 * lines with an ASCII case-insensitive match, and SectionEnd bounds a section at the next header.
 * Reads strip one pair of matching quotes. Writes go through CheckNames and EncodeValue, so a
 * written value reads back unchanged and no name can add, split or retype a line. Nothing is
 * cached, so each lookup is linear in the number of lines and an edit needs no index upkeep.
 */
#include "platform/ini/ini_document.h"

#include <charconv>
#include <stdexcept>

#include "platform/ini/text_lines.h"

namespace tarv::ini {
namespace {

// Only A to Z are folded; bytes of UTF-8 characters compare as they are, so "É" and "é" are
// different names.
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
  const std::string_view trimmed = TrimBlanks(text);
  // Blank lines and comments such as "  ; note" read as kOther and never match a name.
  if (trimmed.empty() || trimmed.front() == ';') return {};
  if (trimmed.front() == '[') {
    // The name is whatever lies between "[" and the first "]"; text after "]" is ignored, so
    // "[Red] ; x" is section "Red". A "[" with no "]" is kOther, and since SectionEnd stops only
    // at kSection, such a line stays inside the current section.
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos) return {};
    return {Line::Kind::kSection, TrimBlanks(trimmed.substr(1, close - 1)), {}};
  }
  // Split at the first "=", so "a=b=c" has key "a" and value "b=c".
  const auto equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view key = TrimBlanks(trimmed.substr(0, equals));
  if (key.empty()) return {};
  return {Line::Kind::kEntry, key, TrimBlanks(trimmed.substr(equals + 1))};
}

// The length 3 is given so that the view includes the zero byte; a plain literal would end before
// it.
bool HasLineBreakOrZero(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

bool IsBareName(std::string_view name) {
  return !name.empty() && TrimBlanks(name) == name && !HasLineBreakOrZero(name);
}

void CheckNames(std::string_view section, std::string_view key) {
  if (!IsBareName(section) || section.find(']') != section.npos) {
    throw std::invalid_argument("invalid INI section name [" + std::string(section) + "]");
  }
  // These rules mirror Classify: an "=" would make the key split in the wrong place, and a leading
  // "[" or ";" would make the line read as a header or a comment. front() is reached only after
  // IsBareName has rejected an empty key.
  if (!IsBareName(key) || key.find('=') != key.npos || key.front() == '[' || key.front() == ';') {
    throw std::invalid_argument("invalid INI key name \"" + std::string(key) + "\" in [" +
                                std::string(section) + "]");
  }
}

// The text written after "key=": quoted when the profile reader would otherwise change the value.
std::string EncodeValue(std::string_view value) {
  // Example: " a" is written as "\" a\"", which reads back as " a"; "'x'" is written as "\"'x'\"",
  // whose outer double quotes are the only pair stripped. An empty value is written bare, as
  // "key=".
  const bool needs_quotes =
      !value.empty() && (TrimBlanks(value).size() != value.size() || IsQuoted(value));
  return needs_quotes ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::string EntryLine(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + EncodeValue(value);
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  document.text_ = TextLines::Parse(text);
  return document;
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view section) const {
  // The first match wins; a later section with the same name is never read or written.
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const Line line = Classify(text_[i]);
    if (line.kind == Line::Kind::kSection && SameName(line.name, section)) return i;
  }
  return std::nullopt;
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
  // Comments and unrecognised lines between headers belong to the section before them.
  std::size_t i = header + 1;
  while (i < text_.size() && Classify(text_[i]).kind != Line::Kind::kSection) ++i;
  return i;
}

std::optional<std::size_t> IniDocument::FindKey(std::size_t header, std::string_view key) const {
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const Line line = Classify(text_[i]);
    if (line.kind == Line::Kind::kEntry && SameName(line.name, key)) return i;
  }
  return std::nullopt;
}

std::string IniDocument::GetString(std::string_view section, std::string_view key,
                                   std::string_view default_value) const {
  const auto header = FindSection(section);
  const auto entry = header ? FindKey(*header, key) : std::nullopt;
  if (!entry) return std::string(default_value);
  std::string_view value = Classify(text_[*entry]).value;
  // Classify has already trimmed the value, so the quotes must be its first and last bytes; "\"a'"
  // does not match and is returned as it stands.
  if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
  return std::string(value);
}

int IniDocument::GetInteger(std::string_view section, std::string_view key,
                            int default_value) const {
  const std::string text = GetString(section, key);
  std::string_view digits = TrimBlanks(text);
  // std::from_chars accepts "-" but not "+", so one leading "+" is removed by hand; "+-5" is
  // refused rather than read as -5.
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.starts_with('-')) return default_value;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Examples: "+7" gives 7; "12abc" stops before the end and gives the default; "99999999999" is
  // out of range and gives the default.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return default_value;
  return value;
}

void IniDocument::SetString(std::string_view section, std::string_view key,
                            std::string_view value) {
  // All checks come before any change, so a throw leaves the lines untouched.
  CheckNames(section, key);
  if (HasLineBreakOrZero(value)) {
    throw std::invalid_argument("the value of INI key \"" + std::string(key) + "\" in [" +
                                std::string(section) + "] holds a line break or zero byte");
  }
  const auto header = FindSection(section);
  if (!header) {
    // A new section goes at the end of the text, followed at once by its entry.
    text_.Append("[" + std::string(section) + "]");
    text_.Append(EntryLine(key, value));
    return;
  }
  if (const auto entry = FindKey(*header, key)) {
    // Keep the key as the file spells it, and whatever stood before it on the line.
    std::string& line = text_[*entry];
    // The first "=" is the one Classify split at, so the key and its spacing stay and only the
    // value part is replaced: "Port = 80" set to "81" becomes "Port =81".
    line = line.substr(0, line.find('=') + 1) + EncodeValue(value);
    return;
  }
  // After the last non-blank line of the section, so that blank lines before the next section stay
  // where they are.
  const std::size_t insert_at = text_.EndOfContent(*header + 1, SectionEnd(*header));
  text_.Insert(insert_at, EntryLine(key, value));
}

void IniDocument::SetInteger(std::string_view section, std::string_view key, int value) {
  // std::to_string writes plain decimal with "-" for negatives, which GetInteger reads back.
  SetString(section, key, std::to_string(value));
}

std::string IniDocument::ToText() const { return text_.ToText(); }

}  // namespace tarv::ini
