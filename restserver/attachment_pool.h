// The REST server's open connections to one kind of database (the company database, or the ERP's
// users database). A call borrows an attachment for its whole run and gives it back with nothing
// of the call left open, so that the next call skips the connect, which costs both sides far more
// than the call's own work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/connection_params.h"

namespace tarv::rest {

// Thread safe. Attachments are kept per connection parameters: the parameters of the latest borrow
// are the pool's present ones, and an attachment opened with any others is closed as soon as it is
// idle, so that a changed Conexion.ini holds from the next call on. An attachment is never handed
// out twice at once, never kept when the embedded engine opened it (it would hold the database file
// away from a server that starts later), and never handed out again once it stops answering.
class AttachmentPool {
 public:
  struct Options {
    // Attachments open at most, lent and idle together: as many as calls run at once.
    std::size_t max_attachments = 32;
    // An attachment idle this long is closed, so that schema changes and the ERP's maintenance do
    // not meet an idle connection of ours for long.
    std::chrono::milliseconds idle_time{30000};
  };

  // An attachment lent to one caller, given back when the lease ends. The caller ends every
  // transaction it started on it before that.
  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    fb::Attachment& attachment() const { return *attachment_; }

    // The attachment is not to be trusted (something of the caller's could not be ended): it is
    // closed instead of kept when the lease ends.
    void Discard() { discard_ = true; }

   private:
    friend class AttachmentPool;
    Lease(AttachmentPool* pool, std::unique_ptr<fb::Attachment> attachment, fb::ConnectionParams params);

    AttachmentPool* pool_;
    std::unique_ptr<fb::Attachment> attachment_;
    fb::ConnectionParams params_;
    bool discard_ = false;
  };

  explicit AttachmentPool(Options options);
  // Closes every idle attachment. Every lease must have ended.
  ~AttachmentPool();

  AttachmentPool(const AttachmentPool&) = delete;
  AttachmentPool& operator=(const AttachmentPool&) = delete;

  // An attachment to the database of `params` for the caller alone: the most recently given back
  // idle one of these parameters that still answers the server, else a new connection. Idle
  // attachments of other parameters are closed. While `max_attachments` are lent out it waits for
  // one to come back. Throws fb::Error, as fb::Attachment::Connect does, when a new connection
  // cannot be opened.
  Lease Borrow(const fb::ConnectionParams& params);

  // For tests and measurements: attachments open now (lent and idle), idle now, and the most that
  // were open at once since the pool was made.
  std::size_t open_count() const;
  std::size_t idle_count() const;
  std::size_t peak_open_count() const;

 private:
  struct Idle {
    std::unique_ptr<fb::Attachment> attachment;
    std::chrono::steady_clock::time_point since;
  };

  // Takes back the attachment of an ending lease.
  void GiveBack(std::unique_ptr<fb::Attachment> attachment, const fb::ConnectionParams& params, bool discard);
  // Closes `attachments`, taken out of the pool under `lock`, with the lock let go meanwhile; they
  // count as open until they are closed.
  void CloseOutside(std::unique_lock<std::mutex>& lock, std::vector<std::unique_ptr<fb::Attachment>> attachments);
  // Closes the idle attachments whose idle time has run out, until the pool is destroyed.
  void CloseExpired();

  const Options options_;
  mutable std::mutex mutex_;
  std::condition_variable returned_;  // an attachment came back or was closed
  std::condition_variable wake_reaper_;
  std::optional<fb::ConnectionParams> present_;  // of the latest borrow
  std::deque<Idle> idle_;                        // all of the present parameters; oldest first
  std::size_t lent_ = 0;                         // lent out, or being connected for a borrower
  std::size_t closing_ = 0;                      // taken out of the pool, being closed
  std::size_t peak_open_ = 0;
  bool stopping_ = false;
  std::thread reaper_;
};

}  // namespace tarv::rest
