#include "platform/http/session_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace tarv::http {
namespace {

// A name is 16 bytes in hexadecimal: 4 of the second it was made (counted from the store's
// start), 4 random and the first 8 of an HMAC-SHA256 over those 8 under the store's own key.
constexpr size_t kMadeBytes = 4;
constexpr size_t kRandomBytes = 4;
constexpr size_t kSignatureBytes = 8;
constexpr size_t kIdBytes = kMadeBytes + kRandomBytes + kSignatureBytes;

void RandomBytes(unsigned char* out, size_t count) {
  if (RAND_bytes(out, static_cast<int>(count)) != 1) {
    throw std::runtime_error("no random source for sessions");
  }
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

std::optional<std::string> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace

SessionStore::SessionStore(const MonotonicClock& clock, std::chrono::milliseconds timeout,
                           size_t capacity)
    : clock_(clock), timeout_(timeout), capacity_(capacity), epoch_(clock.Now()) {
  RandomBytes(key_.data(), key_.size());
}

std::string SessionStore::Signature(std::string_view made_and_random) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
       reinterpret_cast<const unsigned char*>(made_and_random.data()), made_and_random.size(),
       digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), kSignatureBytes);
}

std::string SessionStore::NewId(std::chrono::steady_clock::time_point now) const {
  const auto second = static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(now - epoch_).count());
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(second >> shift));
  unsigned char random[kRandomBytes];
  RandomBytes(random, sizeof random);
  bytes.append(reinterpret_cast<const char*>(random), sizeof random);
  return Hex(bytes + Signature(bytes));
}

std::optional<std::chrono::steady_clock::time_point> SessionStore::MadeAt(
    std::string_view id) const {
  const std::optional<std::string> bytes = FromHex(id);
  if (!bytes || bytes->size() != kIdBytes) return std::nullopt;
  const std::string_view signed_part(bytes->data(), kMadeBytes + kRandomBytes);
  const std::string expected = Signature(signed_part);
  if (CRYPTO_memcmp(expected.data(), bytes->data() + signed_part.size(), kSignatureBytes) != 0) {
    return std::nullopt;
  }
  uint32_t second = 0;
  for (size_t i = 0; i < kMadeBytes; ++i) second = second << 8 | static_cast<unsigned char>((*bytes)[i]);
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
