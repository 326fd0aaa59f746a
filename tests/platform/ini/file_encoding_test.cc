#include "platform/ini/file_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tarv::ini {
namespace {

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

TEST(FileEncodingTest, OnlyWindows1252LacksCharacters) {
  EXPECT_TRUE(CanEncode("Año €", FileEncoding::kWindows1252));
  EXPECT_FALSE(CanEncode("/srv/数据/", FileEncoding::kWindows1252));
  EXPECT_TRUE(CanEncode("/srv/数据/", FileEncoding::kUtf16Le));
  EXPECT_TRUE(CanEncode("/srv/数据/", FileEncoding::kUtf8));
}

}  // namespace
}  // namespace tarv::ini
