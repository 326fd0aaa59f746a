#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/firebird/connection_params.h"
#include "platform/firebird/statement_cache.h"
#include "platform/firebird/text_codec.h"

namespace Firebird {
class IAttachment;
}

namespace tarv::fb {

class Error;
class CallStatus;
class Transaction;

// One connection to one database. Transactions (any number, Transaction) and statements (Statement)
// run on it; they refer to it and must be destroyed before it.
//
// An attachment is used by one thread at a time. Several threads may each use their own attachment
// at the same time.
class Attachment {
 public:
  // Idle prepared statements kept per connection: more than the distinct statements of a service
  // tick, few enough that the server's memory for them stays small.
  static constexpr std::size_t kIdleStatementLimit = 256;

  // Not connected.
  Attachment();
  // Connects as Connect() does.
  explicit Attachment(const ConnectionParams& params);
  // Disconnects as Disconnect() does; never throws.
  ~Attachment();

  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  // Opens the database of `params` in SQL dialect 3, first disconnecting a previous one. Throws
  // Error (with Firebird's codes, e.g. error_code::kLogin) when the database cannot be opened; the
  // attachment is then not connected.
  void Connect(const ConnectionParams& params);

  // Creates the database of `params` (page size, default character set of `options`) and stays
  // connected to it. Throws Error when it cannot be created (for example when the file exists).
  void Create(const ConnectionParams& params, const CreateOptions& options = {});

  // Rolls back every active transaction of this attachment, frees the idle prepared statements and
  // closes the connection; its statements prepare again on their next run after a new Connect().
  // Does nothing when not connected. Never throws: a connection the server has lost is simply
  // released.
  void Disconnect();

  // Deletes the connected database and its file, leaving the attachment not connected. Active
  // transactions of this attachment are rolled back first. Throws Error on failure.
  void Drop();

  bool IsConnected() const { return attachment_ != nullptr; }

  // Asks the server whether the connection still serves (one round trip). False when not connected
  // or when the connection is broken (the server restarted, or an administrator ended it); the
  // connection then counts as lost. Never throws.
  bool Answers();

  // True once a call on the present connection has reported it gone (Error::IsConnectionLost()).
  // Nothing more is asked of the server on a lost connection: the client library may wait for ever
  // for the answer to a request sent after the server ended the connection. Its transactions,
  // statements and cursors are only let go, and its own calls fail at once.
  bool lost() const { return lost_; }

  // For Transaction, Statement and the BLOB helpers: throws Error for a failed call on this
  // connection (its text converted with codec()), after noting a lost connection. Does nothing when
  // the call succeeded.
  void Check(CallStatus& status);
  // Notes `error`, raised by a call on this connection: a lost connection counts as lost from now
  // on.
  void NoteFailure(const Error& error);

  // True when the present connection was opened by the embedded engine inside this process (a local
  // database with no server answering), which holds the database file for as long as it stays open.
  bool embedded() const { return embedded_; }

  // The database name of the last Connect() or Create(), as given.
  const std::string& database() const { return database_; }

  // Converts text between the program (UTF-8) and this connection's character set.
  const TextCodec& codec() const { return codec_; }

  // For Transaction and Statement: the open connection (throws Error when not connected or lost),
  // and a number that changes with every connect, so that a statement prepared on an earlier
  // connection is prepared again.
  Firebird::IAttachment* handle() const;
  std::uint64_t generation() const { return generation_; }

  // For Statement: the idle prepared statements of the present connection, emptied whenever it
  // ends, so a handle is never reused on another connection. Its counters tell tests and
  // measurements how many prepares the server was asked for and how many were spared.
  StatementCache& statement_cache() { return statement_cache_; }
  const StatementCache& statement_cache() const { return statement_cache_; }

 private:
  friend class Transaction;
  void Register(Transaction* transaction);
  void Unregister(Transaction* transaction);
  void Open(const ConnectionParams& params, const CreateOptions* create);
  // One attempt to open (or create) the database with the per-connection configuration `config`.
  Firebird::IAttachment* OpenWith(const ConnectionParams& params, const CreateOptions* create,
                                  const std::string& config) const;
  void AbandonTransactions();
  // The present connection is gone: closes this side of it.
  void MarkLost();

  Firebird::IAttachment* attachment_ = nullptr;
  std::string database_;
  TextCodec codec_;
  std::uint64_t generation_ = 0;
  bool embedded_ = false;
  bool lost_ = false;
  std::vector<Transaction*> transactions_;
  StatementCache statement_cache_{kIdleStatementLimit};
};

}  // namespace tarv::fb
