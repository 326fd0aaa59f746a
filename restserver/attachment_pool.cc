#include "restserver/attachment_pool.h"

#include <utility>
#include <vector>

namespace tarv::rest {

using Clock = std::chrono::steady_clock;

AttachmentPool::Lease::Lease(AttachmentPool* pool, std::unique_ptr<fb::Attachment> attachment,
                             fb::ConnectionParams params)
    : pool_(pool), attachment_(std::move(attachment)), params_(std::move(params)) {}

AttachmentPool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      attachment_(std::move(other.attachment_)),
      params_(std::move(other.params_)),
      discard_(other.discard_) {}

AttachmentPool::Lease::~Lease() {
  if (pool_ != nullptr) pool_->GiveBack(std::move(attachment_), params_, discard_);
}

AttachmentPool::AttachmentPool(Options options)
    : options_(options), reaper_([this] { CloseExpired(); }) {}

AttachmentPool::~AttachmentPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_reaper_.notify_all();
  reaper_.join();
}

AttachmentPool::Lease AttachmentPool::Borrow(const fb::ConnectionParams& params) {
  for (;;) {
    std::unique_ptr<fb::Attachment> idle;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (present_ != params) {
          present_ = params;
          std::vector<std::unique_ptr<fb::Attachment>> stale;
          for (Idle& old : idle_) stale.push_back(std::move(old.attachment));
          idle_.clear();
          CloseOutside(lock, std::move(stale));
          continue;  // the pool may have changed meanwhile
        }
        if (!idle_.empty()) {
          idle = std::move(idle_.back().attachment);
          idle_.pop_back();
          ++lent_;
          break;
        }
        if (lent_ + closing_ < options_.max_attachments) {
          ++lent_;  // the new connection's place, held while it is made
          peak_open_ = std::max(peak_open_, lent_ + closing_);
          break;
        }
        returned_.wait(lock);
      }
    }

    try {
      if (idle == nullptr) return Lease(this, std::make_unique<fb::Attachment>(params), params);
    } catch (...) {
      GiveBack(nullptr, params, true);
      throw;
    }
    // A server restart or an administrator may have ended it while it was idle.
    if (idle->Answers()) return Lease(this, std::move(idle), params);
    GiveBack(std::move(idle), params, true);
  }
}

void AttachmentPool::GiveBack(std::unique_ptr<fb::Attachment> attachment, const fb::ConnectionParams& params,
                              bool discard) {
  std::unique_lock lock(mutex_);
  --lent_;
  const bool keep = attachment != nullptr && !discard && !stopping_ && attachment->IsConnected() &&
                    !attachment->lost() && !attachment->embedded() && present_ == params;
  if (keep) {
    idle_.push_back({std::move(attachment), Clock::now()});
    if (idle_.size() == 1) wake_reaper_.notify_all();
  } else if (attachment != nullptr) {
    std::vector<std::unique_ptr<fb::Attachment>> closing;
    closing.push_back(std::move(attachment));
    CloseOutside(lock, std::move(closing));
  }
  lock.unlock();
  returned_.notify_all();
}

void AttachmentPool::CloseOutside(std::unique_lock<std::mutex>& lock,
                                  std::vector<std::unique_ptr<fb::Attachment>> attachments) {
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
    if (now < idle_.front().since + options_.idle_time) {
      wake_reaper_.wait_until(lock, idle_.front().since + options_.idle_time);
      continue;
    }
    std::vector<std::unique_ptr<fb::Attachment>> expired;
    while (!idle_.empty() && idle_.front().since + options_.idle_time <= now) {
      expired.push_back(std::move(idle_.front().attachment));
      idle_.pop_front();
    }
    CloseOutside(lock, std::move(expired));
  }
  std::vector<std::unique_ptr<fb::Attachment>> remaining;
  for (Idle& idle : idle_) remaining.push_back(std::move(idle.attachment));
  idle_.clear();
  CloseOutside(lock, std::move(remaining));
}

std::size_t AttachmentPool::open_count() const {
  std::lock_guard lock(mutex_);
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
