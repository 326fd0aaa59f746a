/*
 * Tests TextCodec's conversion between the program's UTF-8 and a connection's character set. The
 * Latin-1-like sets ISO8859_1, NONE and an empty name map each byte to one character, while UTF-8
 * sets pass text through unchanged.
 */
#include "platform/firebird/text_codec.h"

#include <gtest/gtest.h>

namespace tarv::fb {
namespace {

struct Case {
  const char* utf8;
  const char* latin1;
};

TEST(TextCodecTest, Latin1ConnectionsConvertUtf8AndReplaceTheRest) {
  // Each unmappable or malformed UTF-8 sequence becomes '?': one per character outside Latin-1,
  // one for the stray lead byte, one per byte of the cut-off sequence, and one for the overlong
  // pair.
  const Case cases[] = {
      {"plain", "plain"},
      {"a\xC3\xB1o", "a\xF1o"},                      // año
      {"N\xC3\xBA\xC3\xB1\x65z", "N\xFA\xF1\x65z"},  // Núñez
      {"\xE2\x82\xAC 5", "? 5"},                     // € is outside Latin-1
      {"\xF0\x9F\x98\x80!", "?!"},                   // four-byte character
      {"bad \xC3 end", "bad ? end"},                 // lead byte without its continuation
      {"cut \xE2\x82", "cut ??"},                    // truncated at the end
      {"\xC0\xAF", "?"},                             // overlong form of "/"
  };
  const TextCodec codec("ISO8859_1");
  for (const Case& c : cases) EXPECT_EQ(codec.ToDatabase(c.utf8), c.latin1) << c.utf8;
}

TEST(TextCodecTest, EveryLatin1ByteBecomesItsCharacterAndGoesBack) {
  // The company databases' ISO8859_1, and NONE, the users database's, which is read as Latin-1.
  for (const char* charset : {"ISO8859_1", "NONE", ""}) {
    const TextCodec codec(charset);
    for (int byte = 0; byte < 256; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      std::string utf8;
      if (byte < 0x80) {
        utf8 = one;
      } else {
        // Two-byte UTF-8 for code point byte: 0xC0 with its top two bits, then 0x80 with its low
        // six; e.g. 200 becomes 0xC3 0x88.
        utf8 = {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
      }
      EXPECT_EQ(codec.FromDatabase(one), utf8) << charset << ", byte " << byte;
      EXPECT_EQ(codec.ToDatabase(utf8), one) << charset << ", byte " << byte;
    }
  }
}

TEST(TextCodecTest, Utf8ConnectionsPassTextUnchanged) {
  // Names match without regard to case, and UNICODE_FSS counts as UTF-8.
  for (const char* name : {"UTF8", "utf8", "UNICODE_FSS"}) {
    const TextCodec codec(name);
    EXPECT_EQ(codec.ToDatabase("\xE2\x82\xAC"), "\xE2\x82\xAC") << name;
    EXPECT_EQ(codec.FromDatabase("\xE2\x82\xAC"), "\xE2\x82\xAC") << name;
  }
  // NONE converts like Latin-1, so a character outside Latin-1 still becomes '?'.
  EXPECT_EQ(TextCodec("NONE").ToDatabase("\xE2\x82\xAC"), "?");
}

}  // namespace
}  // namespace tarv::fb
