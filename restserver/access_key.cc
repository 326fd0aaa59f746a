#include "restserver/access_key.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace tarv::rest {
namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string TrimControls(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool KeysMatch(std::string_view sent, std::string_view stored) {
  // Comparing digests of equal length keeps neither the length nor the first difference visible
  // in the time taken.
  std::string a = TrimControls(sent);
  std::string b = TrimControls(stored);
  unsigned char digest_a[SHA256_DIGEST_LENGTH];
  unsigned char digest_b[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), digest_a);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), digest_b);
  return CRYPTO_memcmp(digest_a, digest_b, sizeof digest_a) == 0 && a == b;
}

}  // namespace tarv::rest
