/*
 * Tests that DecodeFile recognises the form of raw file bytes and turns them into UTF-8 text, and
 * that EncodeFile turns that text back into the same bytes. The forms are UTF-8 with or without
 * its mark, UTF-16LE after its byte order mark, and Windows-1252. Refused bytes leave
 * Decoding::file empty, and TextProblemReason then gives the reason, including the line where
 * UTF-8 and another encoding meet. CanEncode tells whether text fits an encoding. Expected
 * characters come from the shared helpers Windows1252Row and Utf8Of.
 */
#include "platform/ini/file_encoding.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/platform/text/code_page_rows.h"

namespace tarv::ini {
namespace {

// Each row is a round trip: the bytes decode to the encoding and text shown, and encoding that
// text the same way gives the bytes back, so a file keeps its form when rewritten. Pure ASCII
// counts as UTF-8 with no mark. The UTF-16LE bytes are given with an explicit length because they
// hold zero bytes.
TEST(FileEncodingTest, EachFormAFileComesInIsReadAndWrittenBackByteForByte) {
  const struct {
    const char* what;
    std::string bytes;
    FileEncoding encoding;
    std::string text;
  } cases[] = {
      {"ASCII", "a=b\n", FileEncoding::kUtf8, "a=b\n"},
      {"UTF-8", "Año=€\n", FileEncoding::kUtf8, "Año=€\n"},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "Año\n",
       FileEncoding::kUtf8Bom, "Año\n"},
      {"UTF-16LE",
       std::string("\xFF\xFE"
                   "A\0\xF1\0\xAC\x20\n\0",
                   10),
       FileEncoding::kUtf16Le, "Añ€\n"},
      {"Windows-1252", "A\xF1o \x80\n", FileEncoding::kWindows1252, "Año €\n"},
  };
  for (const auto& c : cases) {
    const Decoding decoding = DecodeFile(c.bytes);
    ASSERT_TRUE(decoding.file.has_value()) << c.what;
    EXPECT_EQ(decoding.file->encoding, c.encoding) << c.what;
    EXPECT_EQ(decoding.file->text, c.text) << c.what;
    EXPECT_EQ(EncodeFile(c.text, c.encoding), c.bytes) << c.what;
  }
}

// The line in the reason is the line of the byte that is not UTF-8, whether it comes before or
// after the UTF-8. A mark counts as UTF-8, so in the third row the mark alone is enough for a mix.
// Bytes that cannot be text at all get the general reason.
TEST(FileEncodingTest, BytesThatAreNoTextOrMixTwoEncodingsAreRefused) {
  const struct {
    const char* what;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"UTF-8 with one byte of Windows-1252", "[A]\nk=Compañía\nj=A\xF1o\n",
       "mezcla UTF-8 con otra codificación en la línea 3"},
      {"the stray byte before the UTF-8", "x=\xE9\r\ny=é\r\n",
       "mezcla UTF-8 con otra codificación en la línea 1"},
      {"a UTF-8 mark before Windows-1252", "\xEF\xBB\xBF\n\nA\xF1o\n",
       "mezcla UTF-8 con otra codificación en la línea 3"},
      {"UTF-16LE of an odd length",
       std::string("\xFF\xFE"
                   "A\0B",
                   5),
       "no es un archivo de texto"},
      {"UTF-16LE with half a pair", std::string("\xFF\xFE\x3D\xD8", 4),
       "no es un archivo de texto"},
      {"a zero byte", std::string("a\0b", 3), "no es un archivo de texto"},
  };
  for (const auto& c : cases) {
    const Decoding decoding = DecodeFile(c.bytes);
    EXPECT_FALSE(decoding.file.has_value()) << c.what;
    EXPECT_EQ(TextProblemReason(decoding), c.reason) << c.what;
  }
}

// Each byte from 0x80 to 0xFF, standing alone among ASCII, makes the file Windows-1252, decodes to
// the character its row gives and encodes back to that same byte.
TEST(FileEncodingTest, EveryByteOfAWindows1252FileIsReadAsItsCharacterAndWrittenBack) {
  for (int byte = 0x80; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // A byte beyond ASCII on its own is no UTF-8: the file is Windows-1252.
    const std::string bytes = "Datos=/srv/" + std::string(1, static_cast<char>(byte)) + "/\r\n";
    const Decoding decoding = DecodeFile(bytes);
    ASSERT_TRUE(decoding.file.has_value());
    EXPECT_EQ(decoding.file->encoding, FileEncoding::kWindows1252);
    EXPECT_EQ(decoding.file->text,
              "Datos=/srv/" + tarv::testing::Utf8Of(tarv::testing::Windows1252Row(byte)) + "/\r\n");
    EXPECT_EQ(EncodeFile(decoding.file->text, FileEncoding::kWindows1252), bytes);
  }
  // Starts at 1 because a zero byte makes the file no text at all, as the refusal test shows.
  for (int byte = 1; byte < 0x80; ++byte) {  // ASCII: a UTF-8 file, written back as it was
    const std::string bytes = "k=" + std::string(1, static_cast<char>(byte)) + "\n";
    const Decoding decoding = DecodeFile(bytes);
    ASSERT_TRUE(decoding.file.has_value()) << byte;
    EXPECT_EQ(decoding.file->encoding, FileEncoding::kUtf8) << byte;
    EXPECT_EQ(decoding.file->text, bytes) << byte;
    // ASCII text encoded as Windows-1252 gives the same bytes, since both forms agree below 0x80.
    EXPECT_EQ(EncodeFile(bytes, FileEncoding::kWindows1252), bytes) << byte;
  }
}

// The UTF-16LE bytes of `units`, after the byte order mark.
std::string Utf16File(std::initializer_list<char16_t> units) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : units) {
    // Each unit goes out low byte first, so 0x0100 becomes the bytes 0x00 and 0x01.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The loop checks that a unit from 1 to 255 decodes to the code point of the same number. Zero is
// left out because a zero character is refused, as the last row below shows.
TEST(FileEncodingTest, Utf16LeIsReadAndWrittenBackAtEveryBound) {
  // Every character of one byte, then the bounds of the BMP and of the surrogates.
  for (int byte = 1; byte < 256; ++byte) {
    const std::string bytes = Utf16File({u'a', static_cast<char16_t>(byte)});
    const Decoding decoding = DecodeFile(bytes);
    ASSERT_TRUE(decoding.file.has_value()) << byte;
    EXPECT_EQ(decoding.file->text, "a" + tarv::testing::Utf8Of(static_cast<char32_t>(byte)))
        << byte;
    EXPECT_EQ(EncodeFile(decoding.file->text, FileEncoding::kUtf16Le), bytes) << byte;
  }
  // The rows sit on either side of the surrogate range, at the first and last surrogate pairs, and
  // at halves of a pair that stand alone.
  const struct {
    std::initializer_list<char16_t> units;
    std::string text;  // empty: no text
  } cases[] = {
      {{0x0100}, "\xC4\x80"},
      {{0xD7FF}, "\xED\x9F\xBF"},
      {{0xE000}, "\xEE\x80\x80"},
      {{0xFFFF}, "\xEF\xBF\xBF"},
      {{0xD800, 0xDC00}, "\xF0\x90\x80\x80"},  // U+10000, the first pair
      {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last
      {{0xD800}, ""},                          // a first half alone
      {{0xDBFF, u'a'}, ""},                    // a first half before no second
      {{0xDC00}, ""},                          // a second half alone
      {{0xDFFF}, ""},
      {{u'a', 0x0000}, ""},  // a zero character
  };
  for (const auto& c : cases) {
    const std::string bytes = Utf16File(c.units);
    const Decoding decoding = DecodeFile(bytes);
    // An empty expected text marks a refusal; this works because no accepted row here decodes to
    // empty text.
    if (c.text.empty()) {
      EXPECT_FALSE(decoding.file.has_value()) << ::testing::PrintToString(bytes);
      continue;
    }
    ASSERT_TRUE(decoding.file.has_value()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(decoding.file->text, c.text);
    EXPECT_EQ(EncodeFile(c.text, FileEncoding::kUtf16Le), bytes);
  }
}

// Windows-1252 is the only form checked here that cannot hold every character: the CJK characters
// fail there but fit UTF-16LE and UTF-8.
TEST(FileEncodingTest, OnlyWindows1252LacksCharacters) {
  EXPECT_TRUE(CanEncode("Año €", FileEncoding::kWindows1252));
  EXPECT_FALSE(CanEncode("/srv/数据/", FileEncoding::kWindows1252));
  EXPECT_TRUE(CanEncode("/srv/数据/", FileEncoding::kUtf16Le));
  EXPECT_TRUE(CanEncode("/srv/数据/", FileEncoding::kUtf8));
}

}  // namespace
}  // namespace tarv::ini
