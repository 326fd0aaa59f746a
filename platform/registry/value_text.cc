/*
 * Converts single value lines of the registry export text to and from StoredValue. ParseValueLine
 * splits a line into its name and its data text, and ParseValueData picks the form by its prefix:
 * a quoted string, dword:, hex: or hex(n):, with hex bytes read through ReadHexBytes and
 * FromHexData. FormatValueLine writes the reverse, using the escapes ReadQuoted undoes and the
 * byte lists ReadHexBytes reads. Unreadable data gives a default StoredValue, of kind kOther.
 */
#include "platform/registry/value_text.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "platform/ini/text_lines.h"
#include "platform/text/utf16le.h"

namespace tarv::registry {
namespace {

// `prefix` must be lower case, because only `text` is folded: "DWORD:" matches "dword:".
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Reads a quoted text at the start of `text` (backslash escapes a backslash or a quote); returns
// the text and how many bytes the quoted form took, or nullopt when it is not closed.
std::optional<std::pair<std::string, std::size_t>> ReadQuoted(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  std::string result;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return std::pair{std::move(result), i + 1};
    // Only a backslash before a backslash or a quote is an escape; any other backslash stays, so
    // "C:\dir" reads back unchanged. The returned size counts both quotes, so a quoted "ab" gives
    // 4.
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
      result += text[++i];
    } else {
      result += c;
    }
  }
  return std::nullopt;
}

// Escapes exactly the characters ReadQuoted unescapes, so a name or text read back equals the one
// written.
std::string Quoted(std::string_view text) {
  std::string result = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
  }
  return result + "\"";
}

// Bytes written as comma-separated pairs of hexadecimal digits ("01,ff, 0a"); nullopt when
// malformed.
std::optional<std::string> ReadHexBytes(std::string_view text) {
  std::string bytes;
  text = ini::TrimBlanks(text);
  while (!text.empty()) {
    const auto comma = text.find(',');
    // Each comma-separated piece must be one or two hex digits: "1, ff" gives bytes 01 ff, while
    // "1ff" or an empty piece gives nullopt. Empty input gives no bytes at all.
    const std::string_view pair = ini::TrimBlanks(text.substr(0, comma));
    unsigned value = 0;
    const auto [end, error] = std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
    if (pair.empty() || pair.size() > 2 || error != std::errc() ||
        end != pair.data() + pair.size()) {
      return std::nullopt;
    }
    bytes += static_cast<char>(value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    if (ini::TrimBlanks(text).empty()) return std::nullopt;  // a trailing comma
  }
  return bytes;
}

std::string HexBytes(std::string_view bytes) {
  std::string text;
  char pair[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Writes two lower-case digits per byte, joined by "," with no blanks, so bytes 01 ff give
    // "01,ff".
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
    if (i > 0) text += ',';
    text += pair;
  }
  return text;
}

// UTF-16LE bytes up to the first zero character, as UTF-8; nullopt when they are no UTF-16 text.
std::optional<std::string> FromUtf16(std::string_view bytes) {
  // Steps two bytes at a time, so only a zero character at an even offset ends the text: 41 00 00
  // 00 gives "A".
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\0' && bytes[i + 1] == '\0') return utf16le::ToUtf8(bytes.substr(0, i));
  }
  return utf16le::ToUtf8(bytes);
}

// `text` as UTF-16LE bytes followed by a zero character, as the string kinds are stored.
std::string ToUtf16(std::string_view text) {
  // FromUtf16 stops at the first zero character, so a text holding a zero byte reads back only up
  // to that byte.
  return utf16le::FromUtf8(text) + std::string(2, '\0');
}

bool HasLineBreakOrZero(std::string_view text) {
  // The explicit length 3 keeps the zero byte in the set; a plain literal would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

StoredValue FromHexData(unsigned type, std::string_view bytes_text) {
  const std::optional<std::string> bytes = ReadHexBytes(bytes_text);
  if (!bytes) return {};
  switch (type) {
    case 1:
    case 2:
      if (const auto text = FromUtf16(*bytes)) {
        return {type == 1 ? ValueType::kString : ValueType::kExpandString, *text, 0};
      }
      return {};
    case 3:
      return {ValueType::kBinary, *bytes, 0};
    case 4:
      if (bytes->size() != 4) return {};
      // The bytes are little-endian, so "hex(4):2a,00,00,00" gives 42. The top byte is widened to
      // 32 bits first, so shifting it by 24 stays unsigned.
      return {ValueType::kDword,
              {},
              static_cast<std::uint32_t>(
                  static_cast<unsigned char>((*bytes)[0]) |
                  static_cast<unsigned char>((*bytes)[1]) << 8 |
                  static_cast<unsigned char>((*bytes)[2]) << 16 |
                  static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[3])) << 24)};
    default:
      return {};
  }
}

}  // namespace

std::optional<ValueLine> ParseValueLine(std::string_view line) {
  // Both "@" and a quoted empty name give the empty name of the default value. `data` points into
  // the caller's text, so that text must outlive the result.
  line = ini::TrimBlanks(line);
  std::string name;
  if (line.starts_with('@')) {
    line.remove_prefix(1);
  } else {
    auto quoted = ReadQuoted(line);
    if (!quoted) return std::nullopt;
    name = std::move(quoted->first);
    line.remove_prefix(quoted->second);
  }
  line = ini::TrimBlanks(line);
  if (!line.starts_with('=')) return std::nullopt;
  return ValueLine{std::move(name), ini::TrimBlanks(line.substr(1))};
}

StoredValue ParseValueData(std::string_view data) {
  data = ini::TrimBlanks(data);
  if (data.starts_with('"')) {
    auto quoted = ReadQuoted(data);
    // The quoted text must end the data; anything after the closing quote gives kOther.
    if (!quoted || quoted->second != data.size()) return {};
    return {ValueType::kString, std::move(quoted->first), 0};
  }
  if (StartsWithIgnoringCase(data, "dword:")) {
    const std::string_view digits = data.substr(6);
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Accepts one to eight hex digits and nothing else: "dword:2a" gives 42, while "dword:" or
    // nine digits give kOther.
    if (digits.empty() || digits.size() > 8 || error != std::errc() ||
        end != digits.data() + digits.size()) {
      return {};
    }
    return {ValueType::kDword, {}, value};
  }
  if (StartsWithIgnoringCase(data, "hex:")) return FromHexData(3, data.substr(4));
  if (StartsWithIgnoringCase(data, "hex(")) {
    const auto close = data.find("):");
    // The type number between "hex(" and "):" is hexadecimal and must fill that whole span:
    // "hex(2):" gives 2 and "hex():" gives kOther. Without "):" the range read is empty, and the
    // data is refused.
    unsigned type = 0;
    const auto [end, error] =
        std::from_chars(data.data() + 4, data.data() + (close == data.npos ? 4 : close), type, 16);
    if (close == data.npos || close == 4 || error != std::errc() || end != data.data() + close)
      return {};
    return FromHexData(type, data.substr(close + 2));
  }
  return {};
}

bool IsWritableValueName(std::string_view name) { return !HasLineBreakOrZero(name); }

std::string FormatValueLine(std::string_view name, const StoredValue& value) {
  if (!IsWritableValueName(name))
    throw std::invalid_argument("a registry value name holds a line break");
  std::string line = name.empty() ? std::string("@") : Quoted(name);
  line += '=';
  switch (value.type) {
    case ValueType::kString:
      // A line break or zero byte cannot stay inside a quoted string on one line, so such text is
      // written as hex(1):, which ParseValueData reads back as kString.
      if (HasLineBreakOrZero(value.content))
        return line + "hex(1):" + HexBytes(ToUtf16(value.content));
      return line + Quoted(value.content);
    case ValueType::kExpandString:
      return line + "hex(2):" + HexBytes(ToUtf16(value.content));
    case ValueType::kDword: {
      char digits[9];
      // Writes eight zero-padded lower-case digits, so 42 gives "dword:0000002a".
      std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value.dword));
      return line + "dword:" + digits;
    }
    case ValueType::kBinary:
      return line + "hex:" + HexBytes(value.content);
    case ValueType::kOther:
      break;
  }
  throw std::invalid_argument("a registry value of unknown type cannot be written");
}

}  // namespace tarv::registry
