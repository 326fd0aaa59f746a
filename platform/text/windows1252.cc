/*
 * Maps Windows-1252 bytes to Unicode and back. Only bytes 0x80 to 0x9F differ from Latin-1, and
 * both directions use one 32-entry table; the utf8 helpers handle the UTF-8 side.
 */
#include "platform/text/windows1252.h"

#include <algorithm>
#include <array>

#include "platform/text/utf8.h"

namespace tarv::windows1252 {
namespace {

// The characters of bytes 0x80 to 0x9F, where the code page departs from Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char32_t CharacterOf(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : byte;
}

std::optional<unsigned char> ByteOf(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
    return static_cast<unsigned char>(character);
  // Only characters outside ASCII and 0xA0 to 0xFF reach this search. Example: U+0081 sits at
  // index 1 and gives 0x81, while U+0080 is not in the table and gives nullopt.
  const auto high = std::ranges::find(kHighControls, character);
  if (high == kHighControls.end()) return std::nullopt;
  return static_cast<unsigned char>(0x80 + (high - kHighControls.begin()));
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  // Only a lower bound, since bytes 0x80 and above take two or three UTF-8 bytes.
  out.reserve(bytes.size());
  for (const char byte : bytes) utf8::Append(CharacterOf(static_cast<unsigned char>(byte)), out);
  return out;
}

std::string FromUtf8(std::string_view utf8) { return utf8::ToSingleBytes(utf8, ByteOf); }

}  // namespace tarv::windows1252
