#include "platform/text/windows1252.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/text/code_page_rows.h"

namespace tarv::windows1252 {
namespace {

using tarv::testing::Utf8Of;
using tarv::testing::Windows1252Row;

TEST(Windows1252Test, EveryByteDecodesToItsCharacterAndIsWrittenBack) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(CharacterOf(static_cast<unsigned char>(byte)), Windows1252Row(byte));
    EXPECT_EQ(ToUtf8(one), Utf8Of(Windows1252Row(byte)));
    EXPECT_EQ(ByteOf(Windows1252Row(byte)), static_cast<unsigned char>(byte));
    EXPECT_EQ(FromUtf8(Utf8Of(Windows1252Row(byte))), one);
  }
}

TEST(Windows1252Test, CharactersWithoutAByteHaveNoneAtEveryBound) {
  // The C1 controls whose places the code page gives to other characters, either side of the
  // Latin-1 range, and characters far outside it.
  for (const char32_t character : {0x0080, 0x0082, 0x008C, 0x008E, 0x0091, 0x009C, 0x009E, 0x009F,
                                   0x0100, 0x0151, 0x20AB, 0x20AD, 0x2123, 0xFFFD, 0x1F600}) {
    EXPECT_EQ(ByteOf(character), std::nullopt) << std::hex << static_cast<unsigned>(character);
  }
  EXPECT_EQ(ByteOf(0x007F), 0x7F);
  EXPECT_EQ(ByteOf(0x00A0), 0xA0);
  EXPECT_EQ(ByteOf(0x00FF), 0xFF);
}

TEST(Windows1252Test, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
  const struct {
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {"日本", "??"},
      {"a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      {"\u0080", "?"},        // a control character the code page puts € in place of
      {"x\xC3", "x?"},        // cut off
      {"\xC0\xAF", "?"},      // overlong
      {"\xED\xA0\x80", "?"},  // a surrogate
      {"Pe\xC3\xB1"
       "a \xE2\x82\xAC",
       "Pe\xF1"
       "a \x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.bytes) << c.utf8;
}

}  // namespace
}  // namespace tarv::windows1252
