#include "configurator/cipher/cipher_key.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tarv::cipher {
namespace {

// The key for `text_key` as bytes, with the 20 zero bytes at its end checked apart.
std::vector<std::uint8_t> LeadingBytes(std::string_view text_key) {
  const CipherKey key = KeyFromText(text_key);
  for (std::size_t i = 12; i < key.size(); ++i) EXPECT_EQ(key[i], 0) << text_key << " byte " << i;
  return {key.begin(), key.begin() + 12};
}

TEST(CipherKeyTest, TakesTheFirstSixCharactersInUtf16LittleEndian) {
  struct Case {
    std::string_view text_key;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"ABC123XYZ789", {'A', 0, 'B', 0, 'C', 0, '1', 0, '2', 0, '3', 0}},
      {"ABC123", {'A', 0, 'B', 0, 'C', 0, '1', 0, '2', 0, '3', 0}},
      {"AB", {'A', 0, 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"ñ€ABCDEF", {0xF1, 0x00, 0xAC, 0x20, 'A', 0, 'B', 0, 'C', 0, 'D', 0}},
      // A character beyond the basic plane takes two UTF-16 units.
      {"\xF0\x9F\x98\x80XYZW", {0x3D, 0xD8, 0x00, 0xDE, 'X', 0, 'Y', 0, 'Z', 0, 'W', 0}},
      {"A\xFF"
       "B",
       {'A', 0, 0xFD, 0xFF, 'B', 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingBytes(c.text_key), c.bytes) << c.text_key;
}

}  // namespace
}  // namespace tarv::cipher
