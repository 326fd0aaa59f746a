#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stop_token>
#include <string>

namespace tarv::https {

// Watches one transfer as it goes, from the bytes it has moved so far (sent and received together),
// and tells when to abort it: on a stop request, after `silence` without a byte moving, and, once the
// first byte moved `window` ago, when the last `window` moved fewer than `minimum_bytes_per_second` on
// average. A rate over a sliding window, rather than a cap on the whole transfer, lets a slow but steady
// line finish a large post, and still ends one that a server holds open with a byte now and then.
class TransferWatch {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Verdict { kGoOn, kStopped, kSilent, kTooSlow };

  TransferWatch(std::chrono::seconds silence, std::chrono::seconds window, std::int64_t minimum_bytes_per_second,
                std::stop_token stop, Clock::time_point start = Clock::now());

  // Takes the transfer's byte count at `now` (never less than the last one) and gives the verdict; once
  // it is not kGoOn it stays so.
  Verdict Check(std::int64_t bytes_moved, Clock::time_point now = Clock::now());

  Verdict verdict() const { return verdict_; }

  // Why the transfer was aborted, in Spanish, for a log ("sin datos durante 60 s"); empty while kGoOn
  // and for kStopped.
  std::string Reason() const;

 private:
  struct Sample {
    Clock::time_point at;
    std::int64_t bytes;
  };

  std::chrono::seconds silence_;
  std::chrono::seconds window_;
  std::int64_t minimum_bytes_per_second_;
  std::stop_token stop_;
  std::optional<Clock::time_point> first_byte_;
  Clock::time_point last_change_;
  std::int64_t bytes_moved_ = 0;
  // About one sample a second from the start, the oldest at least `window_` old once the transfer is.
  std::deque<Sample> samples_;
  Verdict verdict_ = Verdict::kGoOn;
};

}  // namespace tarv::https
