#include "configurator/cipher/windows1252.h"

#include "platform/text/utf8.h"

namespace tarv::cipher {
namespace {

// The characters of bytes 0x80 to 0x9F, where Windows-1252 departs from Latin-1. An unassigned byte
// keeps the control character of its own number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t CharacterOf(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : byte;
}

// The byte of `code_point`, or "?" when the code page has none.
char ByteOf(long code_point) {
  if (code_point < 0) return '?';
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF))
    return static_cast<char>(code_point);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == static_cast<char32_t>(code_point)) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) out.push_back(ByteOf(utf8::Decode(utf8, pos)));
  return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) utf8::Append(CharacterOf(static_cast<unsigned char>(c)), out);
  return out;
}

}  // namespace tarv::cipher
