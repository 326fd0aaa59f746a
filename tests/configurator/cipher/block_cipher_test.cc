/*
 * Checks BlockCipher, which enciphers and deciphers a buffer in place, 16 bytes at a time, under a
 * 32-byte CipherKey. The published AES-256 vector is reproduced only when each 4-byte group of the
 * key is given in reversed order. Each block is handled on its own, and any length that is not a
 * multiple of 16 is refused.
 */
#include "configurator/cipher/block_cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tarv::cipher {
namespace {

// FIPS-197, appendix C.3: AES-256 with the key 00 01 ... 1f.
constexpr std::array<std::uint8_t, 16> kPlain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
constexpr std::array<std::uint8_t, 16> kCipher = {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                                  0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};

// The published key with the bytes of each 4-byte group reversed: 03 02 01 00 07 06 05 04 ...
CipherKey GroupReversedFipsKey() {
  // The key starts at all zeros, and every byte is then set in the loop.
  CipherKey key{};
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<std::uint8_t>((i & ~3u) + 3 - (i & 3));
  return key;
}

// The round trip also checks that Decrypt undoes Encrypt under the same key.
TEST(BlockCipherTest, GroupReversedKeyReproducesTheFipsVector) {
  const BlockCipher cipher(GroupReversedFipsKey());
  std::vector<std::uint8_t> block(kPlain.begin(), kPlain.end());
  ASSERT_TRUE(cipher.Encrypt(block));
  EXPECT_EQ(block, std::vector<std::uint8_t>(kCipher.begin(), kCipher.end()));
  ASSERT_TRUE(cipher.Decrypt(block));
  EXPECT_EQ(block, std::vector<std::uint8_t>(kPlain.begin(), kPlain.end()));
}

// The published key order gives a different result, which shows that the group reversal matters.
TEST(BlockCipherTest, TheKeyInPublishedOrderGivesAnotherCipherText) {
  CipherKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> block(kPlain.begin(), kPlain.end());
  ASSERT_TRUE(BlockCipher(key).Encrypt(block));
  EXPECT_NE(block, std::vector<std::uint8_t>(kCipher.begin(), kCipher.end()));
}

TEST(BlockCipherTest, EachBlockIsEncipheredOnItsOwn) {
  const BlockCipher cipher(GroupReversedFipsKey());
  std::vector<std::uint8_t> blocks(kPlain.begin(), kPlain.end());
  blocks.insert(blocks.end(), kPlain.begin(), kPlain.end());
  // Two equal plaintext blocks give two equal ciphertext blocks, so no state carries from one
  // block to the next.
  ASSERT_TRUE(cipher.Encrypt(blocks));
  for (std::size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(blocks[i], kCipher[i % 16]) << "byte " << i;
}

TEST(BlockCipherTest, RefusesAPartialBlock) {
  const BlockCipher cipher(GroupReversedFipsKey());
  // 17 bytes is one byte past a whole block; both directions must report failure.
  std::vector<std::uint8_t> bytes(17, 0);
  EXPECT_FALSE(cipher.Encrypt(bytes));
  EXPECT_FALSE(cipher.Decrypt(bytes));
}

}  // namespace
}  // namespace tarv::cipher
