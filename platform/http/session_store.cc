#include "platform/http/session_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace tarv::http {
namespace {

// A name is one 16-byte block in hexadecimal: the AES-128 encryption, under the store's key, of 4
// bytes of the second it was made (counted from the store's start), 4 of a count of the names
// made, and 8 zero bytes. Only the key's holder can make a block that opens to 8 zero bytes, and
// no two names of one store are alike.
constexpr size_t kMadeBytes = 4;
constexpr size_t kCountBytes = 4;
constexpr size_t kIdBytes = 16;

void RandomBytes(unsigned char* out, size_t count) {
  if (RAND_bytes(out, static_cast<int>(count)) != 1) {
    throw std::runtime_error("no random source for sessions");
  }
}

EVP_CIPHER_CTX* BlockCipher(const unsigned char* key, bool encrypt) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  if (context == nullptr ||
      EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
    EVP_CIPHER_CTX_free(context);
    throw std::runtime_error("no block cipher for sessions");
  }
  return context;
}

// One block through `context`; false when the cipher fails.
bool Block(EVP_CIPHER_CTX* context, const unsigned char* in, unsigned char* out) {
  int length = 0;
  return EVP_CipherUpdate(context, out, &length, in, static_cast<int>(kIdBytes)) == 1 &&
         length == static_cast<int>(kIdBytes);
}

std::string Hex(const unsigned char* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

bool FromHex(std::string_view text, unsigned char* bytes, size_t count) {
  if (text.size() != count * 2) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < count; ++i) {
    const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

}  // namespace

SessionStore::SessionStore(const MonotonicClock& clock, std::chrono::milliseconds timeout,
                           size_t capacity)
    : clock_(clock), timeout_(timeout), capacity_(capacity), epoch_(clock.Now()) {
  unsigned char key[16];
  RandomBytes(key, sizeof key);
  seal_ = BlockCipher(key, true);
  try {
    open_ = BlockCipher(key, false);
  } catch (...) {
    EVP_CIPHER_CTX_free(seal_);
    throw;
  }
  OPENSSL_cleanse(key, sizeof key);
}

SessionStore::~SessionStore() {
  EVP_CIPHER_CTX_free(seal_);
  EVP_CIPHER_CTX_free(open_);
}

std::string SessionStore::NewId(std::chrono::steady_clock::time_point now) {
  const auto second =
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now - epoch_).count());
  const uint32_t count = made_count_++;
  unsigned char plain[kIdBytes] = {};
  for (size_t i = 0; i < kMadeBytes; ++i)
    plain[i] = static_cast<unsigned char>(second >> (24 - 8 * i));
  for (size_t i = 0; i < kCountBytes; ++i) {
    plain[kMadeBytes + i] = static_cast<unsigned char>(count >> (24 - 8 * i));
  }
  unsigned char sealed[kIdBytes];
  if (!Block(seal_, plain, sealed)) throw std::runtime_error("no block cipher for sessions");
  return Hex(sealed, kIdBytes);
}

std::optional<std::chrono::steady_clock::time_point> SessionStore::MadeAt(std::string_view id) {
  unsigned char sealed[kIdBytes];
  unsigned char plain[kIdBytes];
  if (!FromHex(id, sealed, kIdBytes) || !Block(open_, sealed, plain)) return std::nullopt;
  static constexpr unsigned char kZeros[kIdBytes - kMadeBytes - kCountBytes] = {};
  if (CRYPTO_memcmp(plain + kMadeBytes + kCountBytes, kZeros, sizeof kZeros) != 0)
    return std::nullopt;
  uint32_t second = 0;
  for (size_t i = 0; i < kMadeBytes; ++i) second = second << 8 | plain[i];
  return epoch_ + std::chrono::seconds(second);
}

SessionStore::Use SessionStore::Touch(std::string_view requested_id) {
  const auto now = clock_.Now();
  std::lock_guard<std::mutex> lock(mutex_);
  DropExpired(now);
  auto found = by_id_.find(std::string(requested_id));
  if (found != by_id_.end()) {
    found->second->last_use = now;
    by_last_use_.splice(by_last_use_.end(), by_last_use_, found->second);
    return {found->first, timeout_};
  }
  // A name this store made and that is still alive: its first use since it was made. The made
  // time counts whole seconds, so a name may live up to a second less than the time-out.
  if (const auto made = MadeAt(requested_id); made && now - *made < timeout_) {
    Keep(std::string(requested_id), now);
    return {std::string(requested_id), timeout_};
  }
  return {NewId(now), timeout_};
}

void SessionStore::Keep(std::string id, std::chrono::steady_clock::time_point now) {
  while (!by_last_use_.empty() && by_last_use_.size() >= capacity_) {
    by_id_.erase(by_last_use_.front().id);
    by_last_use_.pop_front();
  }
  by_last_use_.push_back({std::move(id), now});
  by_id_.emplace(by_last_use_.back().id, std::prev(by_last_use_.end()));
}

size_t SessionStore::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return by_last_use_.size();
}

void SessionStore::DropExpired(std::chrono::steady_clock::time_point now) {
  while (!by_last_use_.empty() && now - by_last_use_.front().last_use >= timeout_) {
    by_id_.erase(by_last_use_.front().id);
    by_last_use_.pop_front();
  }
}

std::string SessionIdFromPragma(std::string_view pragma) {
  static constexpr std::string_view kKey = "dssession=";
  size_t at = pragma.find(kKey);
  if (at == std::string_view::npos) return {};
  size_t start = at + kKey.size();
  size_t end = pragma.find(',', start);
  return std::string(pragma.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace tarv::http
