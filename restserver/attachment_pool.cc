/*
 * Pools database attachments for one set of connection parameters at a time. Borrow hands out a
 * Lease: it reuses the newest idle attachment, checking it with Answers when flagged or idle past
 * check_after, or connects a new one within max_attachments and max_connecting. A Lease's
 * destructor hands the attachment back through GiveBack, which keeps or closes it. A reaper thread
 * closes attachments idle past idle_time. The counts and the idle list are guarded by mutex_.
 * Attachments are closed with the lock released, while closing_ keeps their places counted.
 */
#include "restserver/attachment_pool.h"

#include <utility>
#include <vector>

namespace tarv::rest {

using Clock = std::chrono::steady_clock;

namespace {

// Each attachment's reader sees committed data and writes nothing.
constexpr fb::TransactionOptions kReaderOptions{.isolation = fb::Isolation::kReadCommitted,
                                                .read_only = true};

}  // namespace

// An open attachment with its reader, which is declared after it so that it ends first.
struct AttachmentPool::Lease::Pooled {
  // reader is built after attachment from the same initialisation order, and it is destroyed
  // first.
  explicit Pooled(const fb::ConnectionParams& params) : attachment(params) {}

  fb::Attachment attachment;
  fb::Transaction reader{attachment, kReaderOptions};
};

AttachmentPool::Lease::Lease(AttachmentPool* pool, std::unique_ptr<Pooled> pooled,
                             fb::ConnectionParams params)
    : pool_(pool), pooled_(std::move(pooled)), params_(std::move(params)) {}

// The moved-from lease is left with a null pool, so its destructor gives nothing back.
AttachmentPool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      pooled_(std::move(other.pooled_)),
      params_(std::move(other.params_)),
      discard_(other.discard_),
      failed_(other.failed_) {}

AttachmentPool::Lease::~Lease() {
  if (pool_ != nullptr) pool_->GiveBack(std::move(pooled_), params_, discard_, failed_);
}

fb::Attachment& AttachmentPool::Lease::attachment() const { return pooled_->attachment; }

fb::Transaction& AttachmentPool::Lease::reader() const {
  // The reader starts again on demand after it has ended, for example after the rollback in
  // GiveBack.
  if (!pooled_->reader.IsActive()) pooled_->reader.Start();
  return pooled_->reader;
}

AttachmentPool::AttachmentPool(Options options)
    : options_(options), reaper_([this] { CloseExpired(); }) {}

AttachmentPool::~AttachmentPool() {
  {
    std::lock_guard lock(mutex_);
    // stopping_ is set under the lock so that the reaper's wait sees it. join then waits while the
    // reaper closes every idle attachment.
    stopping_ = true;
  }
  wake_reaper_.notify_all();
  reaper_.join();
}

AttachmentPool::Lease AttachmentPool::Borrow(const fb::ConnectionParams& params) {
  for (;;) {
    std::unique_ptr<Pooled> idle;
    bool check = false;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        // New parameters make every idle attachment stale. They are closed with the lock released,
        // so the loop starts over and looks at the pool again.
        if (present_ != params) {
          present_ = params;
          std::vector<std::unique_ptr<Pooled>> stale;
          for (Idle& old : idle_) stale.push_back(std::move(old.pooled));
          idle_.clear();
          CloseOutside(lock, std::move(stale));
          continue;  // the pool may have changed meanwhile
        }
        if (!idle_.empty()) {
          Idle& newest = idle_.back();
          // The newest idle attachment is reused, while the reaper takes the oldest from the
          // front. An attachment that was flagged or idle for at least check_after must answer
          // before it is lent.
          check = newest.check || Clock::now() - newest.since >= options_.check_after;
          idle = std::move(newest.pooled);
          idle_.pop_back();
          ++lent_;
          break;
        }
        // Attachments still closing hold their places against max_attachments. Idle ones need no
        // place, as this is reached only when there are none.
        if (lent_ + closing_ < options_.max_attachments && connecting_ < options_.max_connecting) {
          ++lent_;  // the new connection's place, held while it is made
          ++connecting_;
          peak_open_ = std::max(peak_open_, lent_ + closing_);
          break;
        }
        // Woken when an attachment is handed back, finishes closing or finishes connecting.
        returned_.wait(lock);
      }
    }

    // The connection is made without the lock, so other borrows go on meanwhile.
    if (idle == nullptr) return Lease(this, Connect(params), params);
    // A server restart or an administrator may have ended it while it was idle.
    if (!check || idle->attachment.Answers()) return Lease(this, std::move(idle), params);
    // An idle attachment that no longer answers is discarded, which frees its place, and the
    // borrow tries again.
    GiveBack(std::move(idle), params, true, true);
  }
}

std::unique_ptr<AttachmentPool::Pooled> AttachmentPool::Connect(
    const fb::ConnectionParams& params) {
  std::unique_ptr<Pooled> pooled;
  try {
    pooled = std::make_unique<Pooled>(params);
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      --connecting_;
    }
    // Handing back nothing frees the place counted in lent_ and wakes the waiters before the
    // connect error is rethrown.
    GiveBack(nullptr, params, true, true);
    throw;
  }
  {
    std::lock_guard lock(mutex_);
    --connecting_;
  }
  returned_.notify_all();  // another borrower may connect now
  return pooled;
}

void AttachmentPool::GiveBack(std::unique_ptr<Pooled> pooled, const fb::ConnectionParams& params,
                              bool discard, bool failed) {
  // After a failed call the reader is rolled back so that the next borrower starts afresh. If the
  // rollback itself fails, the attachment is closed.
  if (pooled != nullptr && failed && !discard && pooled->reader.IsActive()) {
    try {
      pooled->reader.Rollback();
    } catch (const std::exception&) {
      discard = true;  // the attachment no longer serves
    }
  }
  std::unique_lock lock(mutex_);
  --lent_;
  // If this attachment was lost, every idle one is flagged to be checked when it is next borrowed.
  const bool lost = pooled != nullptr && pooled->attachment.lost();
  if (lost) {
    // A lost connection is most often a restart of the server, which ends every other one too.
    for (Idle& other : idle_) other.check = true;
  }
  // An attachment is kept only when it is still connected, not lost, not embedded, not discarded,
  // the pool is not stopping and its parameters are still the present ones.
  const bool keep = pooled != nullptr && !discard && !stopping_ &&
                    pooled->attachment.IsConnected() && !lost && !pooled->attachment.embedded() &&
                    present_ == params;
  if (keep) {
    // The failed flag becomes the check flag, so an attachment handed back after a failure must
    // answer before it is lent again.
    idle_.push_back({std::move(pooled), Clock::now(), failed});
    // The reaper waits without a deadline while the list is empty, so it is woken when the first
    // idle attachment arrives.
    if (idle_.size() == 1) wake_reaper_.notify_all();
  } else if (pooled != nullptr) {
    std::vector<std::unique_ptr<Pooled>> closing;
    closing.push_back(std::move(pooled));
    CloseOutside(lock, std::move(closing));
  }
  lock.unlock();
  returned_.notify_all();
}

void AttachmentPool::CloseOutside(std::unique_lock<std::mutex>& lock,
                                  std::vector<std::unique_ptr<Pooled>> attachments) {
  // closing_ keeps the attachments counted in open_count and against the limit while they close
  // without the lock. Clearing the vector destroys each reader and then its attachment.
  if (attachments.empty()) return;
  const std::size_t count = attachments.size();
  closing_ += count;
  lock.unlock();
  attachments.clear();
  lock.lock();
  closing_ -= count;
  returned_.notify_all();  // their places are free
}

void AttachmentPool::CloseExpired() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (idle_.empty()) {
      wake_reaper_.wait(lock);
      continue;
    }
    const Clock::time_point now = Clock::now();
    // idle_ is ordered by return time, so the front expires first. The wait can also end early
    // when notified, for example on stopping.
    if (now < idle_.front().since + options_.idle_time) {
      wake_reaper_.wait_until(lock, idle_.front().since + options_.idle_time);
      continue;
    }
    std::vector<std::unique_ptr<Pooled>> expired;
    // Every attachment that has expired by now is taken in one pass.
    while (!idle_.empty() && idle_.front().since + options_.idle_time <= now) {
      expired.push_back(std::move(idle_.front().pooled));
      idle_.pop_front();
    }
    CloseOutside(lock, std::move(expired));
  }
  // On stopping, the idle attachments still left are closed as well.
  std::vector<std::unique_ptr<Pooled>> remaining;
  for (Idle& idle : idle_) remaining.push_back(std::move(idle.pooled));
  idle_.clear();
  CloseOutside(lock, std::move(remaining));
}

std::size_t AttachmentPool::open_count() const {
  std::lock_guard lock(mutex_);
  // Counts lent, idle and closing attachments.
  return lent_ + idle_.size() + closing_;
}

std::size_t AttachmentPool::idle_count() const {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

std::size_t AttachmentPool::peak_open_count() const {
  std::lock_guard lock(mutex_);
  return peak_open_;
}

}  // namespace tarv::rest
