/*
 * Tests the encoder BinToStr and the lenient decoders StrToBin, StripInvalid and StrToStream. The
 * tests cover known vectors in both directions, the length of a large encoding and the absence of
 * line breaks in it, which malformed texts still decode and which are refused as nullopt, and
 * round trips of random bytes, both unbroken and wrapped in CR LF lines.
 */
#include "common/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tarv::base64 {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Inserts a CR LF after every `width` characters, as mail and PEM encoders do.
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string out;
  // The last chunk may be shorter than `width` and still gets its CR LF; an empty text stays
  // empty.
  for (std::size_t i = 0; i < text.size(); i += width) out += text.substr(i, width) + "\r\n";
  return out;
}

struct Rfc4648Vector {
  std::string_view bytes;
  std::string_view text;
};

// Lengths 0 to 6 cover each padding case twice: 1 leftover byte gives "==", 2 give "=", and 3 give
// none.
constexpr Rfc4648Vector kRfc4648Vectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, EncodesRfc4648Vectors) {
  for (const auto& v : kRfc4648Vectors)
    EXPECT_EQ(BinToStr(v.bytes), v.text) << "bytes: " << v.bytes;
}

TEST(Base64Test, DecodesRfc4648Vectors) {
  for (const auto& v : kRfc4648Vectors)
    EXPECT_EQ(StrToBin(v.text), Bytes(v.bytes)) << "text: " << v.text;
}

TEST(Base64Test, EncodesTheTopOfTheAlphabetAndHighBytes) {
  // 0xFB 0xFF splits into 111110 111111 1111(00), which are indexes 62, 63 and 60: "+", "/" and
  // "8", then one "=".
  EXPECT_EQ(BinToStr(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
  EXPECT_EQ(BinToStr(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}), "////");
  EXPECT_EQ(BinToStr(std::vector<std::uint8_t>{0x00, 0x00, 0x00}), "AAAA");
  EXPECT_EQ(StrToBin("+/8="), (std::vector<std::uint8_t>{0xFB, 0xFF}));
}

TEST(Base64Test, EncodedLengthIsFourPerStartedTripleAndOneLine) {
  // 307201 bytes is 102400 triples plus one byte. That gives (307201 + 2) / 3 * 4 = 409604
  // characters, the last two being "==".
  std::vector<std::uint8_t> image(300 * 1024 + 1);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const std::string text = BinToStr(image);
  EXPECT_EQ(text.size(), (image.size() + 2) / 3 * 4);
  EXPECT_EQ(text.find_first_of("\r\n \t"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "==");
}

struct LenientCase {
  const char* name;
  std::string text;
  std::optional<std::vector<std::uint8_t>> bytes;
};

TEST(Base64Test, DecoderIsLenient) {
  // A nullopt case is a refusal. 4k+1 significant characters leave 6 bits, which cannot make a
  // byte, and padding does not change that count.
  const LenientCase cases[] = {
      {"empty text", "", std::vector<std::uint8_t>{}},
      {"only invalid characters", "==\r\n \t*", std::vector<std::uint8_t>{}},
      {"line break inside", "Zm9v\r\nYmFy", Bytes("foobar")},
      {"blanks and symbols skipped", " Zm9v*Ym-Fy! ", Bytes("foobar")},
      {"padding in the middle skipped", "Zm=9v", Bytes("foo")},
      {"padding after a full group skipped", "Zm9v====YmFy", Bytes("foobar")},
      {"4k+1 characters rejected", "Zm9vY", std::nullopt},
      {"a single character rejected", "Z", std::nullopt},
      {"4k+1 with padding still rejected", "Zm9vY===", std::nullopt},
      {"4k+2 without padding", "Zm9vYg", Bytes("foob")},
      {"4k+3 without padding", "Zm9vYmE", Bytes("fooba")},
      {"short padding", "Zg=", Bytes("f")},
      {"non-zero leftover bits accepted", "Zh==", Bytes("f")},
      {"non-zero leftover bits of three", "Zm9=", Bytes("fo")},
      {"zero byte ends the text", std::string("Zm9v\0YmFy", 9), Bytes("foo")},
      {"UTF-8 characters skipped",
       "Zm\xE2\x82\xAC"
       "9v",
       Bytes("foo")},
      {"Latin-1 bytes skipped", "Zm9v\xF1", Bytes("foo")},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToBin(c.text), c.bytes) << c.name;
}

TEST(Base64Test, StripInvalidKeepsAlphabetUpToZeroByte) {
  // The zero byte sits at offset 10. Before it, Z, m, 9, v, Y, + and / survive, giving 7, while
  // "=" and the blanks go; "abc" after the zero byte is dropped.
  std::string text("Zm 9v\nY=+/\0abc", 14);
  EXPECT_EQ(StripInvalid(text), 7u);
  EXPECT_EQ(text, "Zm9vY+/");
}

TEST(Base64Test, WrappedTextDecodesLikeUnbrokenText) {
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 17);
  const std::string text = BinToStr(bytes);
  EXPECT_EQ(StrToBin(Wrapped(text, 76)), bytes);
}

TEST(Base64Test, StrToStreamWritesAtTheCurrentPosition) {
  std::ostringstream out;
  out << "xy";
  StrToStream("Zm9v\nYmFy", out);
  EXPECT_EQ(out.str(), "xyfoobar");
}

TEST(Base64Test, StrToStreamWritesNothingForRejectedOrEmptyText) {
  // "=\r\n" strips to nothing, so it counts as empty text.
  for (const std::string_view text : {"Zm9vY", "", "=\r\n"}) {
    std::ostringstream out;
    StrToStream(text, out);
    EXPECT_TRUE(out.good()) << text;
    EXPECT_EQ(out.str(), "") << text;
  }
}

TEST(Base64Test, RoundTripsRandomByteStrings) {
  // The fixed seed makes a failing round reproducible, and ASSERT stops at the first one.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> length(0, 200);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(random)));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    const std::string text = BinToStr(bytes);
    ASSERT_EQ(StrToBin(text), bytes) << "round " << round;
    ASSERT_EQ(StrToBin(Wrapped(text, 76)), bytes) << "round " << round;
  }
}

}  // namespace
}  // namespace tarv::base64
