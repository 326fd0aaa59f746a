#include "platform/http/latin1.h"

#include <gtest/gtest.h>

namespace tarv::http {
namespace {

TEST(Latin1Test, EncodesLatin1AndReplacesTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "abc"},
      {"\xC3\xB1", "\xF1"},           // ñ
      {"\xC3\xBF", "\xFF"},           // ÿ
      {"\xE2\x82\xAC", "?"},          // €
      {"a\xF0\x9F\x98\x80z", "a?z"},  // a character outside the BMP
      {"\xC3", "?"},                  // truncated sequence
      {"\xFF\x41", "?A"},             // not UTF-8 at all
  };
  for (const auto& [utf8, latin1] : cases) EXPECT_EQ(Utf8ToLatin1(utf8), latin1) << utf8;
}

TEST(Latin1Test, DecodesEveryByte) {
  EXPECT_EQ(Latin1ToUtf8("a\xF1\xFF"), "a\xC3\xB1\xC3\xBF");
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8("\x80\xA0\xE9")), "\x80\xA0\xE9");
}

}  // namespace
}  // namespace tarv::http
