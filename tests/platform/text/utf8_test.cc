#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tarv::utf8 {
namespace {

TEST(Utf8Test, AppendAndDecodeAgreeAtEveryLengthBoundary) {
  const char32_t code_points[] = {0x00, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
  const std::size_t lengths[] = {1, 1, 2, 2, 3, 3, 4, 4};
  for (std::size_t i = 0; i < std::size(code_points); ++i) {
    std::string text;
    Append(code_points[i], text);
    EXPECT_EQ(text.size(), lengths[i]) << std::hex << static_cast<std::uint32_t>(code_points[i]);
    std::size_t pos = 0;
    EXPECT_EQ(Decode(text, pos), static_cast<long>(code_points[i]));
    EXPECT_EQ(pos, text.size());
  }
}

TEST(Utf8Test, MalformedSequencesDecodeToMinusOne) {
  struct Case {
    std::string text;
    std::size_t next;  // where decoding goes on
  };
  const Case cases[] = {
      {"\x80", 1},              // a continuation byte on its own
      {"\xC3", 1},              // cut off at the end
      {"\xC3(", 1},             // a lead byte without its continuation
      {"\xC0\xAF", 2},          // overlong
      {"\xF4\x90\x80\x80", 4},  // beyond U+10FFFF
      {"\xFF", 1},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(Decode(c.text, pos), -1);
    EXPECT_EQ(pos, c.next);
  }
}

}  // namespace
}  // namespace tarv::utf8
