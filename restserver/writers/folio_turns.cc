#include "restserver/writers/folio_turns.h"

#include <algorithm>

#include "platform/firebird/error.h"
#include "platform/http/request_gate.h"
#include "platform/status/failure.h"
#include "restserver/call/server_stop.h"

namespace tarv::rest {
namespace {

// How often a writer waiting for its turn looks whether the stop's grace has ended.
constexpr std::chrono::milliseconds kStopCheck{100};

}  // namespace

// The writers waiting for one counter, in the order they asked; the first holds the turn.
struct FolioTurns::Turn::Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::list<std::uint64_t> waiters;  // tickets
  std::uint64_t next_ticket = 0;
};

FolioTurns::FolioTurns() = default;

FolioTurns::~FolioTurns() = default;

FolioTurns::Turn& FolioTurns::Turn::operator=(Turn&& other) noexcept {
  if (this != &other) {
    Release();
    queue_ = std::exchange(other.queue_, nullptr);
    key_ = std::move(other.key_);
  }
  return *this;
}

bool FolioTurns::Turn::Holds(std::string_view database, std::int64_t counter_id) const {
  return queue_ != nullptr && key_.first == database && key_.second == counter_id;
}

void FolioTurns::Turn::Release() {
  if (queue_ == nullptr) return;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->waiters.pop_front();
  }
  queue_->changed.notify_all();
  queue_ = nullptr;
}

FolioTurns::Turn FolioTurns::Take(std::string_view database, std::int64_t counter_id,
                                  std::chrono::milliseconds patience) {
  std::pair<std::string, std::int64_t> key{std::string(database), counter_id};
  Turn::Queue* queue;
  {
    std::lock_guard lock(mutex_);
    std::unique_ptr<Turn::Queue>& slot = queues_[key];
    if (slot == nullptr) slot = std::make_unique<Turn::Queue>();
    queue = slot.get();
  }
  std::unique_lock lock(queue->mutex);
  const std::uint64_t ticket = queue->next_ticket++;
  queue->waiters.push_back(ticket);
  if (queue->waiters.front() == ticket) return Turn(queue, std::move(key));
  bool turn_came = false;
  {
    // Waiting for the writers ahead is no work: the call's place among the requests at work goes
    // to others meanwhile. It takes one again before it leaves, with its turn or without. A call
    // waiting when the server begins to stop is a call at work, and waits on; once the stop's
    // grace has ended it leaves, without its turn and with nothing done.
    lock.unlock();
    http::WaitingForAnotherRequest waiting;
    lock.lock();
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (!turn_came && !waiting.StopGraceEnded() && std::chrono::steady_clock::now() < give_up) {
      turn_came =
          queue->changed.wait_for(lock,
                                  std::min<std::chrono::steady_clock::duration>(
                                      kStopCheck, give_up - std::chrono::steady_clock::now()),
                                  [&] { return queue->waiters.front() == ticket; });
    }
    if (!turn_came) queue->waiters.remove(ticket);
    lock.unlock();
  }
  if (!turn_came) {
    queue->changed.notify_all();
    if (StopGraceEnded()) throw Failure(StoppedWork());
    throw fb::Error(
        "lock time-out on wait transaction: the folio series is taken by other requests",
        {fb::error_code::kLockTimeout});
  }
  return Turn(queue, std::move(key));
}

FolioTurns& FolioTurns::OfProcess() {
  static FolioTurns turns;
  return turns;
}

}  // namespace tarv::rest
