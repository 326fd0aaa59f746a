/*
 * Decides, at each check, whether a transfer should go on. A stop request comes first. Then comes
 * silence, measured from the last change in the byte count. Then, in the sending and receiving
 * phases only, the bytes moved over a sliding window of samples taken about once a second. The
 * first verdict other than kGoOn is latched, and Reason turns it into text for a log.
 */
#include "platform/https/transfer_watch.h"

#include <utility>

namespace tarv::https {

TransferWatch::TransferWatch(std::chrono::seconds silence, std::chrono::seconds window,
                             std::int64_t minimum_bytes_per_second, std::stop_token stop,
                             Clock::time_point start)
    : silence_(silence),
      window_(window),
      minimum_bytes_per_second_(minimum_bytes_per_second),
      stop_(std::move(stop)),
      last_change_(start),
      phase_start_(start),
      samples_{{start, 0}} {}

TransferWatch::Verdict TransferWatch::Check(std::int64_t bytes_moved, Phase phase,
                                            Clock::time_point now) {
  if (verdict_ != Verdict::kGoOn) return verdict_;
  if (stop_.stop_requested()) return verdict_ = Verdict::kStopped;
  // Silence is judged before the phase is looked at, so it applies in every phase, connecting and
  // waiting included.
  if (bytes_moved != bytes_moved_) {
    bytes_moved_ = bytes_moved;
    last_change_ = now;
  } else if (now - last_change_ >= silence_) {
    return verdict_ = Verdict::kSilent;
  }
  if (phase != phase_) {
    // Each phase is judged by its own bytes.
    phase_ = phase;
    phase_start_ = now;
    samples_ = {{now, bytes_moved}};
  }
  // A new sample is taken at most once a second, so the deque holds about window-plus-one entries.
  if (now - samples_.back().at >= std::chrono::seconds(1)) samples_.push_back({now, bytes_moved});
  // Keep as the oldest sample the newest one that is at least a window old.
  while (samples_.size() > 1 && now - samples_[1].at >= window_) samples_.pop_front();
  if (PhaseHasARate() && now - phase_start_ >= window_ && now - samples_.front().at >= window_) {
    const std::int64_t moved = bytes_moved - samples_.front().bytes;
    // With a 30 s window and a minimum of 100 bytes per second, fewer than 3000 bytes since the
    // oldest sample gives kTooSlow. 2999 bytes fails; 3000 goes on.
    if (moved < minimum_bytes_per_second_ * window_.count()) return verdict_ = Verdict::kTooSlow;
  }
  return verdict_;
}

std::string TransferWatch::Reason() const {
  switch (verdict_) {
    case Verdict::kSilent:
      return "sin datos durante " + std::to_string(silence_.count()) + " s";
    case Verdict::kTooSlow:
      return "menos de " + std::to_string(minimum_bytes_per_second_ * window_.count()) +
             " bytes en " + std::to_string(window_.count()) + " s";
    case Verdict::kGoOn:
    case Verdict::kStopped:
      break;
  }
  return {};
}

}  // namespace tarv::https
