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

TEST(Utf8Test, IsValidOnlyForWellFormedTextWithoutSurrogates) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"Compa\xC3\xB1\xC3\xAD"
       "a \xC2\xBA\xC2\xA0",
       true},                      // Compañía º, a non-breaking space
      {"\xED\x9F\xBF", true},      // U+D7FF, below the surrogates
      {"\xEE\x80\x80", true},      // U+E000, above them
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"Qor\xEDn", false},         // a Windows-1252 byte
      {"\xED\xA0\x80", false},     // U+D800
      {"\xED\xBF\xBF", false},     // U+DFFF
      {"\xC0\xAF", false},         // overlong
      {"end \xC3", false},         // cut off
  };
  for (const Case& c : cases) EXPECT_EQ(IsValid(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace tarv::utf8
