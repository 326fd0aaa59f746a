/*
 * Applies AES-256 in ECB mode to whole 16-byte blocks in place through OpenSSL's EVP interface.
 * The constructor stores the key with each 4-byte group reversed. Encrypt and Decrypt both go
 * through Transform, which makes a fresh cipher context on every call, so calls share only the
 * stored key. The destructor wipes that key.
 */
#include "configurator/cipher/block_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace tarv::cipher {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

BlockCipher::BlockCipher(const CipherKey& key) {
  // Each index takes the mirrored byte of its own 4-byte group: for i = 5, (5 & ~3) = 4, then 4 +
  // 3 - (5 & 3) = 6, so aes_key_[5] = key[6]; i = 0 takes key[3].
  for (std::size_t i = 0; i < key.size(); ++i)
    aes_key_[i] = key[(i & ~std::size_t{3}) + 3 - (i & 3)];
}

// OPENSSL_cleanse is used rather than a plain fill so that the compiler cannot drop the wipe of a
// buffer that is about to die.
BlockCipher::~BlockCipher() { OPENSSL_cleanse(aes_key_.data(), aes_key_.size()); }

bool BlockCipher::Encrypt(std::span<std::uint8_t> blocks) const { return Transform(blocks, true); }

bool BlockCipher::Decrypt(std::span<std::uint8_t> blocks) const { return Transform(blocks, false); }

bool BlockCipher::Transform(std::span<std::uint8_t> blocks, bool encrypt) const {
  // A partial block is refused before any context exists; an empty span needs no cipher work and
  // succeeds.
  if (blocks.size() % kBlockSize != 0) return false;
  if (blocks.empty()) return true;
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  // Every block is whole, so the cipher adds no padding of its own and Final has nothing left to
  // write.
  int written = 0;
  int final_written = 0;
  // ECB takes no IV, hence the null. With padding off, whole blocks go in and out one for one, and
  // the final sum must match the input: 32 bytes in must give written + final_written = 32.
  return EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, aes_key_.data(), nullptr,
                           encrypt ? 1 : 0) == 1 &&
         EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
         EVP_CipherUpdate(context.get(), blocks.data(), &written, blocks.data(),
                          static_cast<int>(blocks.size())) == 1 &&
         EVP_CipherFinal_ex(context.get(), blocks.data() + written, &final_written) == 1 &&
         static_cast<std::size_t>(written + final_written) == blocks.size();
}

}  // namespace tarv::cipher
