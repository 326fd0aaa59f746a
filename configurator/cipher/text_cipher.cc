/*
 * Turns text into the Base64 cipher text and back. Enciphering converts UTF-8 to Windows-1252
 * bytes and writes their count as a 4-byte little-endian prefix. It then zero-pads the bytes to
 * whole 16-byte blocks, enciphers only those blocks, and Base64-encodes prefix and blocks
 * together. Deciphering checks the prefix against the decoded size, deciphers only the blocks it
 * needs, and cuts the result to the prefix length.
 */
#include "configurator/cipher/text_cipher.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "common/base64.h"
#include "platform/text/windows1252.h"

namespace tarv::cipher {
namespace {

constexpr std::size_t kPrefixSize = 4;

// Rounds up: 0 bytes give 0 blocks, 16 give 1, and 17 give 2.
std::size_t WholeBlocksFor(std::size_t bytes) {
  return (bytes + BlockCipher::kBlockSize - 1) / BlockCipher::kBlockSize;
}

}  // namespace

std::string_view DecipherErrorText(DecipherError error) {
  switch (error) {
    case DecipherError::kNone:
      return "";
    case DecipherError::kTooShort:
      return "El texto cifrado no es válido: no contiene la longitud del texto.";
    case DecipherError::kNegativeLength:
      return "El texto cifrado no es válido: la longitud del texto es negativa.";
    case DecipherError::kLengthBeyondBlocks:
      return "El texto cifrado está incompleto: indica más bytes de los que contiene.";
    case DecipherError::kCipherFailure:
      return "No fue posible descifrar el texto.";
  }
  return "";
}

TextCipher::TextCipher(std::string_view text_key) : block_cipher_(KeyFromText(text_key)) {}

std::optional<std::string> TextCipher::CifrarTexto(std::string_view text) const {
  const std::string bytes = windows1252::FromUtf8(text);
  // The prefix is read back as a signed value, so the count is held to the int32 maximum; a larger
  // count would come back negative.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  const auto length = static_cast<std::uint32_t>(bytes.size());

  std::vector<std::uint8_t> data(
      kPrefixSize + WholeBlocksFor(bytes.size()) * BlockCipher::kBlockSize, 0);
  for (std::size_t i = 0; i < kPrefixSize; ++i)
    data[i] = static_cast<std::uint8_t>(length >> (8 * i));
  std::copy(bytes.begin(), bytes.end(), data.begin() + kPrefixSize);
  // The prefix stays in the clear, and only the padded blocks are enciphered. For a 5-byte text,
  // data is 4 + 16 = 20 bytes.
  if (!block_cipher_.Encrypt(std::span(data).subspan(kPrefixSize))) return std::nullopt;
  return base64::BinToStr(data);
}

Deciphered TextCipher::DescifrarTexto(std::string_view cipher_text) const {
  std::vector<std::uint8_t> data =
      base64::StrToBin(cipher_text).value_or(std::vector<std::uint8_t>{});
  if (data.size() < kPrefixSize) return {DecipherError::kTooShort, {}};

  std::uint32_t prefix = 0;
  for (std::size_t i = 0; i < kPrefixSize; ++i) prefix |= std::uint32_t{data[i]} << (8 * i);
  // The unsigned prefix is reinterpreted as int32. Prefix bytes FF FF FF FF give -1, which is
  // refused.
  const auto length = static_cast<std::int32_t>(prefix);
  if (length < 0) return {DecipherError::kNegativeLength, {}};

  // Bytes after the last whole block are not counted: 4 + 35 decoded bytes give 2 whole blocks,
  // enough for a length up to 32.
  const std::size_t whole_blocks = (data.size() - kPrefixSize) / BlockCipher::kBlockSize;
  const std::size_t needed_blocks = WholeBlocksFor(static_cast<std::size_t>(length));
  if (needed_blocks > whole_blocks) return {DecipherError::kLengthBeyondBlocks, {}};

  // Only the needed blocks are deciphered, and later ones are left as they are. Because length is
  // at most needed_blocks * 16, the cut to length that follows stays inside the span.
  const auto blocks = std::span(data).subspan(kPrefixSize, needed_blocks * BlockCipher::kBlockSize);
  if (!block_cipher_.Decrypt(blocks)) return {DecipherError::kCipherFailure, {}};
  const std::string bytes(blocks.begin(), blocks.begin() + length);
  return {DecipherError::kNone, windows1252::ToUtf8(bytes)};
}

}  // namespace tarv::cipher
