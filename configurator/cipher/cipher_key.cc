/*
 * Builds the 32-byte cipher key from a UTF-8 text key. The text is decoded to at most six UTF-16
 * units, each unit is stored low byte first in the first 12 bytes, and the remaining bytes stay
 * zero.
 */
#include "configurator/cipher/cipher_key.h"

#include <vector>

#include "platform/text/utf8.h"

namespace tarv::cipher {
namespace {

constexpr std::size_t kTextKeyBytes = 12;
constexpr char16_t kReplacementCharacter = 0xFFFD;

// The UTF-16 units of `text`, as far as `limit` units.
std::vector<char16_t> Utf16Units(std::string_view text, std::size_t limit) {
  std::vector<char16_t> units;
  // The limit is checked only before each code point, so a supplementary character at the sixth
  // unit pushes a surrogate pair and leaves seven units; KeyFromText's 2 * i < 12 bound drops the
  // extra one.
  for (std::size_t pos = 0; pos < text.size() && units.size() < limit;) {
    const long code = utf8::Decode(text, pos);
    if (code < 0) {
      units.push_back(kReplacementCharacter);
    } else if (code < 0x10000) {
      units.push_back(static_cast<char16_t>(code));
    } else {
      // Example: U+1F600 minus 0x10000 is 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and
      // the low unit is 0xDC00 + 0x200 = 0xDE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

}  // namespace

CipherKey KeyFromText(std::string_view text_key) {
  CipherKey key{};
  const std::vector<char16_t> units = Utf16Units(text_key, kTextKeyBytes / 2);
  for (std::size_t i = 0; i < units.size() && 2 * i < kTextKeyBytes; ++i) {
    key[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    key[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  return key;
}

}  // namespace tarv::cipher
