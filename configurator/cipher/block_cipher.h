// AES-256 in ECB mode as the text cipher applies it to its 16-byte blocks.
#pragma once

#include <cstdint>
#include <span>

#include "configurator/cipher/cipher_key.h"

namespace tarv::cipher {

// The cipher text format loads each 4-byte group of its key in reverse byte order, so a cipher text
// made under key bytes 0 1 2 3 4 5 6 7 ... is standard AES-256 under the key 3 2 1 0 7 6 5 4 ...
// This class reverses the groups and hands the blocks to OpenSSL's AES. Safe to share between
// threads for reading; it keeps its copy of the key until it is destroyed, then wipes it.
class BlockCipher {
 public:
  static constexpr std::size_t kBlockSize = 16;

  explicit BlockCipher(const CipherKey& key);
  ~BlockCipher();
  BlockCipher(const BlockCipher&) = delete;
  BlockCipher& operator=(const BlockCipher&) = delete;

  // Enciphers `blocks` in place, each 16-byte block on its own. The size must be a multiple of 16.
  // Returns false when the cipher library fails, leaving `blocks` undefined.
  bool Encrypt(std::span<std::uint8_t> blocks) const;

  // Deciphers `blocks` in place; otherwise as Encrypt.
  bool Decrypt(std::span<std::uint8_t> blocks) const;

 private:
  bool Transform(std::span<std::uint8_t> blocks, bool encrypt) const;

  CipherKey aes_key_;
};

}  // namespace tarv::cipher
