#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini/text_lines.h"

namespace tarv::ini {

// The text of an INI file with the semantics of the Windows profile functions:
// - "[Name]" opens a section; "key=value" is an entry; a line starting with ";" is a comment.
// - Section and key names match without regard to ASCII letter case; the first match counts.
// - Names and values are read without the blanks (spaces, tabs) around them; a value wrapped in a
//   pair of double or single quotes is read without them.
// - A missing key reads as the caller's default.
// - Setting a key replaces the value of an existing entry in place; a new key goes at the end of
//   its section, a new section at the end of the text. Every other line (unknown keys, other
//   sections, comments, blank lines) stays as it was.
// The text is kept as bytes (UTF-8 in this system); LF and CR LF line ends are both read, every
// line keeps its own, and a new line takes the line end of the text's first line (LF for a new
// text); see TextLines. A leading UTF-8 byte order mark is skipped and written back.
class IniDocument {
 public:
  // An empty document.
  IniDocument() = default;

  // Reads `text`. Never fails: lines that are neither section headers, entries nor comments are
  // kept as they are and never match a key.
  static IniDocument Parse(std::string_view text);

  // The value of `key` in `section`, or `default_value` when the section or the key is missing.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view default_value = {}) const;

  // The value of `key` read as a decimal integer (optional sign, blanks around allowed), or
  // `default_value` when it is missing, empty, not a number or out of range.
  int GetInteger(std::string_view section, std::string_view key, int default_value) const;

  // Sets `key` in `section` to `value` as described above. A value with blanks at either end, or
  // one wrapped in quotes, is written inside double quotes so that it reads back unchanged. Throws
  // std::invalid_argument, leaving the document unchanged, when a name or the value could change
  // the file's structure: a line break or zero byte anywhere, a section name with "]", a key with
  // "=" or starting with "[" or ";", an empty name or one with blanks at either end. The message
  // names the section and key, never the value.
  void SetString(std::string_view section, std::string_view key, std::string_view value);

  // Sets `key` to the decimal text of `value`.
  void SetInteger(std::string_view section, std::string_view key, int value);

  // The whole text, every line ended with its own line end (TextLines::ToText).
  std::string ToText() const;

 private:
  // Index of the header line of the first section named `section`, if any.
  std::optional<std::size_t> FindSection(std::string_view section) const;
  // Index one past the last line of the section whose header is at `header`.
  std::size_t SectionEnd(std::size_t header) const;
  // Index of the first entry line of `key` in the section whose header is at `header`, if any.
  std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;

  TextLines text_;
};

}  // namespace tarv::ini
