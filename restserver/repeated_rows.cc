/*
 * Throttles log rows per kind under one mutex, keeping each kind's last write time and its
 * held-back count.
 */
#include "restserver/repeated_rows.h"

namespace tarv::rest {

std::optional<std::string> RepeatedRows::RowFor(const std::string& kind,
                                                const std::string& message) {
  const auto now = clock_.Now();
  std::lock_guard<std::mutex> lock(mutex_);
  auto [entry, first] = kinds_.try_emplace(kind);
  if (!first && now - entry->second.written < kInterval) {
    ++entry->second.held_back;
    return std::nullopt;
  }
  const size_t held_back = entry->second.held_back;
  entry->second = Kind{now, 0};
  if (held_back == 0) return message;
  // For example, three held back give "(4 veces ...)".
  return message + " (" + std::to_string(held_back + 1) + " veces desde el registro anterior)";
}

}  // namespace tarv::rest
