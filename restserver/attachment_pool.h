// The REST server's open connections to one kind of database (the company database, or the ERP's
// users database). A call borrows an attachment for its whole run and gives it back with nothing
// of the call's own left open, so that the next call skips the connect, which costs both sides far
// more than the call's own work.
//
// Each attachment keeps one read-only, read-committed transaction (its reader) for the calls'
// reads. It stays active while the attachment is idle, so that a reading call neither starts nor
// ends a transaction: each is a round trip, and the start of a read-write one makes the server
// write the database header to disk. The server counts such a transaction as committed from its
// start, so it holds back neither garbage collection nor anyone's view of the data, and each
// statement in it sees every change committed before the statement began.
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
#include "platform/firebird/transaction.h"

namespace tarv::rest {

// Thread safe. Attachments are kept per connection parameters: the parameters of the latest borrow
// are the pool's present ones, and an attachment opened with any others is closed as soon as it is
// idle, so that a changed Conexion.ini holds from the next call on. An attachment is never handed
// out twice at once, never kept when the embedded engine opened it (it would hold the database file
// away from a server that starts later), and never handed out again once it was found lost. One
// used a moment ago is handed out without asking the server first, so the borrower's first
// request on it may be the one that finds it lost.
class AttachmentPool {
 public:
  struct Options {
    // Attachments open at most, lent and idle together: as many as calls run at once.
    std::size_t max_attachments = 32;
    // An attachment idle this long is closed, so that schema changes and the ERP's maintenance do
    // not meet an idle connection of ours for long.
    std::chrono::milliseconds idle_time{30000};
    // An attachment idle this long is asked whether it still serves before it is lent again; one
    // given back sooner is lent without asking (the question is a round trip, as long as a short
    // call's own work), unless the call before failed or another attachment was found lost.
    std::chrono::milliseconds check_after{1000};
    // Connections being opened at once. After an idle spell a burst of calls would otherwise open
    // one each at the same moment, and the server serves those connects one after another: the
    // calls wait instead for the first attachments to come back, which is sooner.
    std::size_t max_connecting = 2;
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

    fb::Attachment& attachment() const;

    // The attachment's read-only, read-committed transaction, started when it is not active. The
    // caller never ends it; statements on it must be gone before the lease ends.
    fb::Transaction& reader() const;

    // The attachment is not to be trusted (something of the caller's could not be ended): it is
    // closed instead of kept when the lease ends.
    void Discard() { discard_ = true; }

    // The caller's work on the attachment ended on a failure: its reader is ended when the lease
    // ends, and the attachment is asked whether it still serves before it is lent again.
    void Failed() { failed_ = true; }

   private:
    friend class AttachmentPool;
    struct Pooled;
    Lease(AttachmentPool* pool, std::unique_ptr<Pooled> pooled, fb::ConnectionParams params);

    AttachmentPool* pool_;
    std::unique_ptr<Pooled> pooled_;
    fb::ConnectionParams params_;
    bool discard_ = false;
    bool failed_ = false;
  };

  explicit AttachmentPool(Options options);
  // Closes every idle attachment. Every lease must have ended.
  ~AttachmentPool();

  AttachmentPool(const AttachmentPool&) = delete;
  AttachmentPool& operator=(const AttachmentPool&) = delete;

  // An attachment to the database of `params` for the caller alone: the most recently given back
  // idle one of these parameters (asked first whether it still serves when the Options say so),
  // else a new connection. Idle attachments of other parameters are closed. While
  // `max_attachments` are lent out, or `max_connecting` are being opened, it waits for one to come
  // back or for its turn to connect. Throws fb::Error, as fb::Attachment::Connect does, when a new
  // connection cannot be opened.
  Lease Borrow(const fb::ConnectionParams& params);

  // For tests and measurements: attachments open now (lent and idle), idle now, and the most that
  // were open at once since the pool was made.
  std::size_t open_count() const;
  std::size_t idle_count() const;
  std::size_t peak_open_count() const;

 private:
  using Pooled = Lease::Pooled;
  struct Idle {
    std::unique_ptr<Pooled> pooled;
    std::chrono::steady_clock::time_point since;
    bool check = false;  // ask the server before lending it again
  };

  // Takes back the attachment of an ending lease.
  void GiveBack(std::unique_ptr<Pooled> pooled, const fb::ConnectionParams& params, bool discard,
                bool failed);
  // A new attachment of `params`, whose place the caller holds; gives the place back when the
  // connect fails.
  std::unique_ptr<Pooled> Connect(const fb::ConnectionParams& params);
  // Closes `attachments`, taken out of the pool under `lock`, with the lock let go meanwhile; they
  // count as open until they are closed.
  void CloseOutside(std::unique_lock<std::mutex>& lock,
                    std::vector<std::unique_ptr<Pooled>> attachments);
  // Closes the idle attachments whose idle time has run out, until the pool is destroyed.
  void CloseExpired();

  const Options options_;
  mutable std::mutex mutex_;
  std::condition_variable returned_;  // an attachment came back or was closed
  std::condition_variable wake_reaper_;
  std::optional<fb::ConnectionParams> present_;  // of the latest borrow
  std::deque<Idle> idle_;                        // all of the present parameters; oldest first
  std::size_t lent_ = 0;                         // lent out, or being connected for a borrower
  std::size_t connecting_ = 0;                   // being connected (counted in lent_ too)
  std::size_t closing_ = 0;                      // taken out of the pool, being closed
  std::size_t peak_open_ = 0;
  bool stopping_ = false;
  std::thread reaper_;
};

}  // namespace tarv::rest
