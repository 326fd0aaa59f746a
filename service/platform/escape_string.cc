/*
 * Turns a UTF-8 value into escaped text in two ways. EscapeString decodes code points with
 * NextCodePoint, splits those beyond U+FFFF into surrogate pairs and sends each 16-bit unit
 * through AppendUtf16Unit. EscapeJsonMinimal works byte by byte. Both share AppendShortEscape and
 * AppendUnicodeEscape, so their short forms agree.
 */
#include "service/platform/escape_string.h"

#include <cstdint>
#include <cstdio>

namespace tarv::service {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point from `text` at `pos` and advances `pos`; an invalid sequence yields
// U+FFFD and consumes one byte.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int length = 0;
  char32_t cp = 0;
  // The lead byte's high bits give the length: 110xxxxx means two bytes, 1110xxxx three, 11110xxx
  // four. A stray continuation byte, or 0xF8 and above, has no length and is replaced.
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    ++pos;
    return kReplacement;
  }
  // A sequence cut off by the end of the text consumes only its lead byte, so the bytes after it
  // are read again as lead bytes of their own.
  if (pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values past U+10FFFF and surrogate halves. For example, C0 80 decodes
  // to 0, below the two-byte minimum 0x80.
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return cp;
}

void AppendUnicodeEscape(std::string& out, unsigned unit) {
  char buffer[7];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", unit);
  out += buffer;
}

// Appends the short escape of a control character or quote/backslash; false when it has none.
bool AppendShortEscape(std::string& out, char32_t c) {
  switch (c) {
    case '\b':
      out += "\\b";
      return true;
    case '\t':
      out += "\\t";
      return true;
    case '\n':
      out += "\\n";
      return true;
    case '\f':
      out += "\\f";
      return true;
    case '\r':
      out += "\\r";
      return true;
    case '"':
      out += "\\\"";
      return true;
    case '\\':
      out += "\\\\";
      return true;
    default:
      return false;
  }
}

void AppendUtf16Unit(std::string& out, unsigned unit) {
  if (AppendShortEscape(out, unit)) return;
  if (unit == '/') {
    out += "\\/";
  } else if (unit < 32 || unit > 126) {
    AppendUnicodeEscape(out, unit);
  } else {
    out += static_cast<char>(unit);
  }
}

}  // namespace

std::string EscapeString(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  size_t pos = 0;
  while (pos < value.size()) {
    const char32_t cp = NextCodePoint(value, pos);
    if (cp > 0xFFFF) {
      const char32_t offset = cp - 0x10000;
      AppendUtf16Unit(out, 0xD800 + (offset >> 10));
      AppendUtf16Unit(out, 0xDC00 + (offset & 0x3FF));
    } else {
      AppendUtf16Unit(out, cp);
    }
  }
  return out;
}

std::string EscapeJsonMinimal(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (AppendShortEscape(out, byte)) continue;
    // Bytes from 127 up, UTF-8 sequences and invalid bytes included, pass through unchanged, and
    // so does the slash.
    if (byte < 32) {
      AppendUnicodeEscape(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tarv::service
