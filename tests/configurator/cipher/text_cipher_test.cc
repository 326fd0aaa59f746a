/*
 * Checks TextCipher: CifrarTexto turns UTF-8 text into Windows-1252 bytes. It then pads them with
 * zeros to whole 16-byte blocks, enciphers each block, and puts a 4-byte little-endian length in
 * front before Base64 encoding. DescifrarTexto reverses this. It skips characters that are not
 * Base64 and uses the length prefix to decide how many blocks to read and where the text ends. A
 * malformed input gives a DecipherError and empty text. Only the first six characters of the text
 * key affect the result.
 */
#include "configurator/cipher/text_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/base64.h"
#include "platform/text/windows1252.h"

namespace tarv::cipher {
namespace {

constexpr std::string_view kTextKey = "ABC123XYZ789";

// The bytes of a cipher text: the length prefix, then the blocks.
std::vector<std::uint8_t> Bytes(const std::string& cipher_text) {
  // Bytes that cannot be decoded give an empty vector, which the size checks that follow then
  // fail.
  return base64::StrToBin(cipher_text).value_or(std::vector<std::uint8_t>{});
}

// A failed encryption is flagged by the expectation and then returns "", so the caller's
// comparison fails too.
std::string Cifrar(std::string_view text, std::string_view text_key = kTextKey) {
  const std::optional<std::string> cipher_text = TextCipher(text_key).CifrarTexto(text);
  EXPECT_TRUE(cipher_text.has_value()) << text;
  return cipher_text.value_or("");
}

// A cipher text of the given length prefix followed by `block_bytes` bytes (not necessarily whole
// blocks), enciphered or not: only its shape matters.
std::string CipherTextOf(std::int32_t length, std::size_t block_bytes) {
  std::vector<std::uint8_t> data(4 + block_bytes, 0x5A);
  const auto prefix = static_cast<std::uint32_t>(length);
  // The length is written least significant byte first; for example, 17 becomes 11 00 00 00.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(prefix >> (8 * i));
  return base64::BinToStr(data);
}

TEST(TextCipherTest, MatchesCipherTextsMadeByStandardAesUnderTheGroupReversedKey) {
  // Made apart with the openssl command line: the key's UTF-16 bytes with each 4-byte group
  // reversed, "enc -aes-256-ecb -nopad" over the Windows-1252 bytes padded with zeros, the prefix
  // in front.
  EXPECT_EQ(Cifrar("Año €"), "BQAAAPjKc8mGRQm86Rk4rlSoi0g=");
  EXPECT_EQ(Cifrar("Texto de prueba más largo — 17+"),
            "HwAAAG3sLxYKsMDuuwZ9bSxppeXbYnyjSwZJoiwJ22KuZehv");
}

TEST(TextCipherTest, AnEmptyTextIsFourZeroBytes) {
  EXPECT_EQ(Cifrar(""), base64::BinToStr(std::vector<std::uint8_t>{0, 0, 0, 0}));
  // With no blocks the output is only the four-byte zero prefix; "AAAAAA==" is its Base64 form.
  EXPECT_EQ(Cifrar(""), "AAAAAA==");
}

// The length byte counts Windows-1252 bytes, not UTF-8 bytes, and the block count is that length
// rounded up to a multiple of 16.
TEST(TextCipherTest, TakesOneBlockPerSixteenCodePageBytes) {
  struct Case {
    std::string text;
    std::uint8_t length;
    std::size_t blocks;
  };
  const Case cases[] = {
      {"a", 1, 1},
      {std::string(15, 'a') + "ñ", 16, 1},  // 17 bytes of UTF-8, 16 of the code page
      {std::string(16, 'a') + "€", 17, 2},
      {std::string(32, 'b'), 32, 2},
      {std::string(33, 'b'), 33, 3},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Bytes(Cifrar(c.text));
    ASSERT_EQ(bytes.size(), 4 + 16 * c.blocks) << c.text;
    EXPECT_EQ(bytes[0], c.length) << c.text;
    // Every length here is below 256, so the upper three bytes of the prefix must be zero.
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0) << c.text;
  }
}

// "Cliente número 1" is exactly 16 Windows-1252 bytes. Equal first blocks show that blocks are not
// chained. The texts differ at byte 20 (" de " against " del"), so the second blocks differ.
TEST(TextCipherTest, TextsSharingSixteenBytesShareTheirFirstBlock) {
  const std::vector<std::uint8_t> one = Bytes(Cifrar("Cliente número 1 de la zona norte"));
  const std::vector<std::uint8_t> two = Bytes(Cifrar("Cliente número 1 del almacén sur"));
  ASSERT_GE(one.size(), 36u);
  ASSERT_GE(two.size(), 36u);
  EXPECT_TRUE(std::equal(one.begin() + 4, one.begin() + 20, two.begin() + 4));
  EXPECT_FALSE(std::equal(one.begin() + 20, one.begin() + 36, two.begin() + 20));
}

TEST(TextCipherTest, RoundTripsEveryCodePageText) {
  std::string every_byte;
  // Mapping all 256 bytes to UTF-8 through ToUtf8 gives a text that uses every character of the
  // code page.
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  const TextCipher cipher(kTextKey);
  const std::string texts[] = {
      "",
      "ñ",
      "€",
      "Año 2024 — 5 € por pieza",
      std::string(16, 'x'),
      std::string(17, 'y'),
      "Línea 1\r\nLínea 2\tfin",
      std::string("con\0cero", 8),
      windows1252::ToUtf8(every_byte),
  };
  // The text's end comes from the length prefix, so the zero padding is dropped while the embedded
  // NUL of "con\0cero" is kept.
  for (const std::string& text : texts) {
    const Deciphered back = cipher.DescifrarTexto(*cipher.CifrarTexto(text));
    EXPECT_EQ(back.error, DecipherError::kNone) << text;
    EXPECT_EQ(back.text, text);
  }
}

TEST(TextCipherTest, CharactersOutsideTheCodePageComeBackAsQuestionMarks) {
  const TextCipher cipher(kTextKey);
  // Each of the two characters with no code-page byte becomes one "?", and "ñ" is kept.
  EXPECT_EQ(cipher.DescifrarTexto(*cipher.CifrarTexto("日本 ñ")).text, "?? ñ");
}

TEST(TextCipherTest, OnlyTheFirstSixCharactersOfTheTextKeyCount) {
  const std::string text = "Clave de acceso del almacén";
  EXPECT_EQ(Cifrar(text, "ABC123XYZ789"), Cifrar(text, "ABC123000000"));
  EXPECT_EQ(Cifrar(text, "ABC123XYZ789"), Cifrar(text, "ABC123"));
  EXPECT_NE(Cifrar(text, "ABC123XYZ789"), Cifrar(text, "ABC124XYZ789"));
  // A key that matches only in its first six characters still deciphers the text.
  EXPECT_EQ(TextCipher("ABC123QQQQQQ").DescifrarTexto(Cifrar(text, "ABC123XYZ789")).text, text);
}

TEST(TextCipherTest, SkipsCharactersOutsideTheBase64Alphabet) {
  const std::string cipher_text = Cifrar("Año €");
  // A CRLF inserted into the Base64 is skipped when decoding.
  const std::string wrapped = cipher_text.substr(0, 10) + "\r\n" + cipher_text.substr(10);
  EXPECT_EQ(TextCipher(kTextKey).DescifrarTexto(wrapped).text, "Año €");
}

TEST(TextCipherTest, RefusesMalformedCipherTexts) {
  struct Case {
    std::string cipher_text;
    DecipherError error;
  };
  // "AAAA" decodes to three bytes, which is fewer than the four-byte prefix. The length cases need
  // more whole blocks than the input holds. For example, 17 needs two blocks but only one is
  // given, and 24 bytes hold one block, not two.
  const Case cases[] = {
      {"", DecipherError::kTooShort},
      {"AAAA", DecipherError::kTooShort},   // three bytes
      {"AAAAA", DecipherError::kTooShort},  // one character over: the decoder gives nothing
      {"!!!!", DecipherError::kTooShort},   // nothing of the alphabet
      {CipherTextOf(-1, 16), DecipherError::kNegativeLength},
      {CipherTextOf(INT32_MIN, 16), DecipherError::kNegativeLength},
      {CipherTextOf(1, 0), DecipherError::kLengthBeyondBlocks},
      {CipherTextOf(17, 16), DecipherError::kLengthBeyondBlocks},
      {CipherTextOf(20, 24),
       DecipherError::kLengthBeyondBlocks},  // the bytes after the block are no block
      {CipherTextOf(INT32_MAX, 32), DecipherError::kLengthBeyondBlocks},
  };
  const TextCipher cipher(kTextKey);
  for (const Case& c : cases) {
    const Deciphered result = cipher.DescifrarTexto(c.cipher_text);
    EXPECT_EQ(result.error, c.error) << c.cipher_text;
    // On every error the text is empty, and each error has a non-empty message.
    EXPECT_EQ(result.text, "") << c.cipher_text;
    EXPECT_FALSE(DecipherErrorText(c.error).empty());
  }
}

TEST(TextCipherTest, IgnoresWhatFollowsTheBlocksTheLengthNeeds) {
  struct Case {
    std::int32_t length;
    std::size_t block_bytes;
  };
  // In order: zero length with no blocks, zero length with one block, three bytes read from the
  // first of two blocks, and one block read with eight bytes left over.
  const Case cases[] = {{0, 0}, {0, 16}, {3, 32}, {16, 24}};
  const TextCipher cipher(kTextKey);
  for (const Case& c : cases) {
    const Deciphered result = cipher.DescifrarTexto(CipherTextOf(c.length, c.block_bytes));
    EXPECT_EQ(result.error, DecipherError::kNone) << c.length << " in " << c.block_bytes;
    // The length is compared in code-page bytes because the deciphered filler bytes can take more
    // than one byte each in UTF-8.
    EXPECT_EQ(windows1252::FromUtf8(result.text).size(), static_cast<std::size_t>(c.length));
  }
}

}  // namespace
}  // namespace tarv::cipher
