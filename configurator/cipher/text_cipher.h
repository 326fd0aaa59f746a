// The configurator's text cipher: a text to a Base64 cipher text and back, under a text key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "configurator/cipher/block_cipher.h"

namespace tarv::cipher {

// Why a cipher text could not be read.
enum class DecipherError {
  kNone,
  kTooShort,            // it decodes to fewer than the four bytes of the length prefix
  kNegativeLength,      // the length prefix is below zero
  kLengthBeyondBlocks,  // the length prefix asks for more bytes than the whole blocks after it hold
  kCipherFailure,       // the cipher library failed
};

// The message for `error`, fit to show to the user; empty for kNone.
std::string_view DecipherErrorText(DecipherError error);

// The outcome of DescifrarTexto: the text when `error` is kNone.
struct Deciphered {
  DecipherError error = DecipherError::kNone;
  std::string text;  // UTF-8
};

// A cipher text is the Base64 text (common/base64) of
//   [N: 4 bytes, little-endian, signed][ceil(N / 16) blocks of 16 bytes, the last one zero-padded]
// where N is the count of the text's Windows-1252 bytes and the blocks are those bytes enciphered
// by BlockCipher under the key made from the text key (KeyFromText).
class TextCipher {
 public:
  // `text_key` is the caller's setting; enciphering and deciphering must use the same one.
  explicit TextCipher(std::string_view text_key);

  // The cipher text of `text` (UTF-8; a character outside Windows-1252 is stored as "?"). Nothing
  // when the cipher library fails or the text does not fit the length prefix.
  std::optional<std::string> CifrarTexto(std::string_view text) const;

  // The text of `cipher_text`. Characters outside the Base64 alphabet are skipped. The length
  // prefix must lie between 0 and the byte count of the whole blocks after it; blocks beyond it,
  // and a trailing piece shorter than a block, are ignored.
  Deciphered DescifrarTexto(std::string_view cipher_text) const;

 private:
  BlockCipher block_cipher_;
};

}  // namespace tarv::cipher
