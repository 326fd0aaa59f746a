#include "restserver/access_key.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "restserver/call/text_rules.h"

namespace tarv::rest {
bool KeysMatch(std::string_view sent, std::string_view stored) {
  // Comparing digests of equal length keeps neither the length nor the first difference visible
  // in the time taken.
  std::string a = TrimValue(sent);
  std::string b = TrimValue(stored);
  unsigned char digest_a[SHA256_DIGEST_LENGTH];
  unsigned char digest_b[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), digest_a);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), digest_b);
  return CRYPTO_memcmp(digest_a, digest_b, sizeof digest_a) == 0 && a == b;
}

}  // namespace tarv::rest
