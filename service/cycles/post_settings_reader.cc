/*
 * Reads post settings on a private connection, reopened when unconnected, lost or behind the
 * generation given to Follow, and keeps one read-only read-committed transaction from the first
 * read until Pause.
 */
#include "service/cycles/post_settings_reader.h"

#include <exception>

#include "service/database/transaction_preferences.h"

namespace tarv::service::cycles {

fb::TransactionOptions PostSettingsReader::ReadOnlyCommitted() {
  fb::TransactionOptions options;
  options.isolation = fb::Isolation::kReadCommitted;
  options.read_only = true;
  return options;
}

void PostSettingsReader::Follow(const fb::ConnectionParams& params, std::uint64_t generation) {
  params_ = params;
  generation_ = generation;
}

std::string PostSettingsReader::GetPrefer(std::string_view nombre) {
  if (!attachment_.IsConnected() || attachment_.lost() || opened_generation_ != generation_) {
    attachment_.Disconnect();
    attachment_.Connect(params_);
    // Recorded only after Connect succeeds, so a failed connect is retried on the next read.
    opened_generation_ = generation_;
  }
  if (!read_.IsActive()) read_.Start();
  return ReadPrefer(read_, nombre);
}

void PostSettingsReader::Pause() {
  try {
    if (read_.IsActive()) read_.Commit();
  } catch (const std::exception&) {
    // A read transaction that cannot end dies with its connection; the next read starts afresh.
  }
}

}  // namespace tarv::service::cycles
