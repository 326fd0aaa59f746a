// The tables the one-byte encodings are checked against, row by row, as the standards give them.
#pragma once

#include <string>

namespace tarv::testing {

// The Unicode character of each Windows-1252 byte from 0x80 to 0x9F, from the code page's mapping
// (cp1252.txt of the Unicode Consortium); the five bytes the code page leaves undefined read as the
// C1 control of their own number, as Windows reads them. Every other byte is its Latin-1 character.
inline constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // € ‚ ƒ „ … † ‡
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // ˆ ‰ Š ‹ Œ Ž
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // ‘ ’ “ ” • – —
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // ˜ ™ š › œ ž Ÿ
};

// The character of Windows-1252 byte `byte` by the table above.
inline char32_t Windows1252Row(int byte) {
  return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : static_cast<char32_t>(byte);
}

// The UTF-8 form of `character`, written out here rather than by the code under test.
inline std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace tarv::testing
