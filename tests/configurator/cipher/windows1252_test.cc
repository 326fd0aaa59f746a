/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions. Every byte
 * survives a round trip from the code page to UTF-8 and back. Characters with no code-page byte,
 * and UTF-8 that does not decode, become "?".
 */
#include "configurator/cipher/windows1252.h"

#include <gtest/gtest.h>

#include <string>

namespace tarv::cipher {
namespace {

// The cases cover 0x80 to 0x9F, where the code page differs from Latin-1, including 0x81 and 0x9D.
// Those two map to the control characters with the same number. Bytes from 0xA0 up match Latin-1.
TEST(Windows1252Test, MapsTheCharactersWhereTheCodePageLeavesLatin1) {
  struct Case {
    char byte;
    std::string utf8;
  };
  const Case cases[] = {
      {'\x80', "€"},      {'\x8A', "Š"},      {'\x96', "–"}, {'\x97', "—"}, {'\x99', "™"},
      {'\x9F', "Ÿ"},      {'\xA0', "\u00A0"}, {'\xD1', "Ñ"}, {'\xF1', "ñ"}, {'\xFF', "ÿ"},
      {'\x81', "\u0081"}, {'\x9D', "\u009D"}, {'A', "A"},
  };
  for (const Case& c : cases) {
    const std::string byte(1, c.byte);
    EXPECT_EQ(Windows1252ToUtf8(byte), c.utf8)
        << "byte " << int(static_cast<unsigned char>(c.byte));
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), byte) << c.utf8;
  }
}

TEST(Windows1252Test, EveryByteComesBackUnchanged) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Both directions must be exact inverses over all 256 byte values.
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

TEST(Windows1252Test, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToWindows1252("日本"), "??");
  // The four-byte character becomes a single "?", not one per byte.
  EXPECT_EQ(Utf8ToWindows1252("a\xF0\x9F\x98\x80"
                              "b"),
            "a?b");
  EXPECT_EQ(Utf8ToWindows1252("\u0080"),
            "?");  // a control character the code page puts € in place of
  EXPECT_EQ(Utf8ToWindows1252("x\xC3"), "x?");    // cut off
  EXPECT_EQ(Utf8ToWindows1252("\xC0\xAF"), "?");  // overlong
}

}  // namespace
}  // namespace tarv::cipher
