#include "platform/http/session_store.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace tarv::http {
namespace {

// 128 random bits in hexadecimal: session names cannot be guessed.
std::string NewSessionId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random source for sessions");
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string id;
  for (unsigned char byte : bytes) {
    id.push_back(kDigits[byte >> 4]);
    id.push_back(kDigits[byte & 0x0F]);
  }
  return id;
}

}  // namespace

SessionStore::SessionStore(const MonotonicClock& clock, std::chrono::milliseconds timeout,
                           size_t capacity)
    : clock_(clock), timeout_(timeout), capacity_(capacity) {}

SessionStore::Use SessionStore::Touch(std::string_view requested_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto now = clock_.Now();
  DropExpired(now);
  auto found = by_id_.find(std::string(requested_id));
  if (found != by_id_.end()) {
    found->second->last_use = now;
    by_last_use_.splice(by_last_use_.end(), by_last_use_, found->second);
    return {found->first, timeout_};
  }
  while (!by_last_use_.empty() && by_last_use_.size() >= capacity_) {
    by_id_.erase(by_last_use_.front().id);
    by_last_use_.pop_front();
  }
  by_last_use_.push_back({NewSessionId(), now});
  by_id_.emplace(by_last_use_.back().id, std::prev(by_last_use_.end()));
  return {by_last_use_.back().id, timeout_};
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
