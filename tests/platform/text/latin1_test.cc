#include "platform/text/latin1.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/text/code_page_rows.h"

namespace tarv::latin1 {
namespace {

using tarv::testing::Utf8Of;

TEST(Latin1Test, EveryByteDecodesToTheCharacterOfItsNumberAndIsWrittenBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(ToUtf8(one), Utf8Of(static_cast<char32_t>(byte)));
    EXPECT_EQ(FromUtf8(Utf8Of(static_cast<char32_t>(byte))), one);
    all += one;
  }
  EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

TEST(Latin1Test, TheRestBecomesQuestionMarks) {
  const struct {
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {"\xC3\xBF", "\xFF"},           // ÿ, the last character of Latin-1
      {"\xC4\x80", "?"},              // U+0100, one past it
      {"\xE2\x82\xAC", "?"},          // €
      {"a\xF0\x9F\x98\x80z", "a?z"},  // a character outside the BMP
      {"\xC3", "?"},                  // cut off
      {"\xC3(", "?("},                // a lead byte without its continuation
      {"\xC0\xAF", "?"},              // overlong
      {"\xFF\x41", "?A"},             // no UTF-8 at all
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.bytes) << c.utf8;
}

TEST(Latin1Test, OutsideNamesEachCharacterLatin1LacksOnce) {
  const struct {
    std::string utf8;
    std::string outside;
  } cases[] = {
      {"/srv/Compa\xC3\xB1\xC3\xAD"
       "a \xC2\xBA\xC2\xA0\xC3\xBF/",
       ""},                      // up to ÿ, the last
      {"\xC4\x80", "\xC4\x80"},  // U+0100, one past it
      {"\xE2\x82\xAC 5 \xE2\x82\xAC \xE6\x95\xB0",
       "\xE2\x82\xAC\xE6\x95\xB0"},  // € and 数, once each
      {"a\xFF", "?"},                // no UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(Outside(c.utf8), c.outside) << c.utf8;
}

}  // namespace
}  // namespace tarv::latin1
