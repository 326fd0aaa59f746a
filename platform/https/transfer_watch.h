#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <stop_token>
#include <string>

namespace tarv::https {

// Watches one transfer as it goes, from the bytes it has moved so far (sent and received together)
// and the phase it is in, and tells when to abort it: on a stop request; after `silence` without a
// byte moving, whatever the phase; and, while the request is being sent or the reply received, when
// that phase has lasted `window` and its last `window` moved fewer than `minimum_bytes_per_second`
// on average.
//
// A rate over a sliding window, rather than a cap on the whole transfer, lets a slow but steady
// line finish a large post, and still ends one that a server holds open with a byte now and then.
// The rate counts only while bytes are due to flow: connecting, and waiting for the server to
// answer a request it has all received, have the silence rule alone, as a socket time-out would. So
// a server that thinks for a while, sends its headers, and thinks again before its body is no
// trickle.
class TransferWatch {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Verdict { kGoOn, kStopped, kSilent, kTooSlow };

  // Where the transfer stands.
  enum class Phase {
    kConnecting,  // the connection and its TLS handshake; nothing of the request has gone yet
    kSending,     // the request is going out and the server has not acknowledged all of it
    kWaiting,     // the server has the whole request and has not begun its reply
    kReceiving,   // the reply is coming in
  };

  TransferWatch(std::chrono::seconds silence, std::chrono::seconds window,
                std::int64_t minimum_bytes_per_second, std::stop_token stop,
                Clock::time_point start = Clock::now());

  // Takes the transfer's byte count (never less than the last one) and phase at `now` and gives the
  // verdict; once it is not kGoOn it stays so.
  Verdict Check(std::int64_t bytes_moved, Phase phase, Clock::time_point now = Clock::now());

  Verdict verdict() const { return verdict_; }

  // Why the transfer was aborted, in Spanish, for a log ("sin datos durante 60 s"); empty while
  // kGoOn and for kStopped.
  std::string Reason() const;

 private:
  struct Sample {
    Clock::time_point at;
    std::int64_t bytes;
  };

  // True while the phase is one in which bytes are due to flow.
  bool PhaseHasARate() const { return phase_ == Phase::kSending || phase_ == Phase::kReceiving; }

  std::chrono::seconds silence_;
  std::chrono::seconds window_;
  std::int64_t minimum_bytes_per_second_;
  std::stop_token stop_;
  Clock::time_point last_change_;
  std::int64_t bytes_moved_ = 0;
  Phase phase_ = Phase::kConnecting;
  Clock::time_point phase_start_;
  // About one sample a second from the start of the phase, the oldest at least `window_` old once
  // the phase is.
  std::deque<Sample> samples_;
  Verdict verdict_ = Verdict::kGoOn;
};

}  // namespace tarv::https
