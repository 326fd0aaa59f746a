#pragma once

namespace tarv::fb {

enum class Isolation {
  kReadCommitted,  // read committed with record versions: sees each committed change at once
  // Read committed without record versions: a read that meets a record whose newest version another
  // transaction has not ended waits for it, or fails at once without `wait`. Reads take no lock, so
  // this tells "someone is changing this record" without getting in that someone's way.
  kReadCommittedNoRecordVersion,
  kSnapshot,  // one stable view from the transaction's start
};

// The transaction parameters. The defaults suit ordinary work: read committed, record versions,
// read and write, wait for a locked record at most ten seconds.
struct TransactionOptions {
  Isolation isolation = Isolation::kReadCommitted;
  bool read_only = false;
  // Wait for a record that another transaction holds. When false, a conflict fails at once.
  bool wait = true;
  // Longest wait for a lock, in seconds, when `wait` is true; 0 waits without a limit.
  int lock_timeout_seconds = 10;
};

}  // namespace tarv::fb
