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

class Transaction;

// One connection to one database. Transactions (any number, Transaction) and statements (Statement) run
// on it; they refer to it and must be destroyed before it.
//
// An attachment is used by one thread at a time. Several threads may each use their own attachment at
// the same time.
class Attachment {
 public:
  // Idle prepared statements kept per connection: more than the distinct statements of a service tick,
  // few enough that the server's memory for them stays small.
  static constexpr std::size_t kIdleStatementLimit = 256;

  // Not connected.
  Attachment();
  // Connects as Connect() does.
  explicit Attachment(const ConnectionParams& params);
  // Disconnects as Disconnect() does; never throws.
  ~Attachment();

  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  // Opens the database of `params` in SQL dialect 3, first disconnecting a previous one. Throws Error
  // (with Firebird's codes, e.g. error_code::kLogin) when the database cannot be opened; the attachment
  // is then not connected.
  void Connect(const ConnectionParams& params);

  // Creates the database of `params` (page size, default character set of `options`) and stays connected
  // to it. Throws Error when it cannot be created (for example when the file exists).
  void Create(const ConnectionParams& params, const CreateOptions& options = {});

  // Rolls back every active transaction of this attachment, frees the idle prepared statements and
  // closes the connection; its statements prepare again on their next run after a new Connect(). Does
  // nothing when not connected. Never throws: a connection the server has lost is simply released.
  void Disconnect();

  // Deletes the connected database and its file, leaving the attachment not connected. Active
  // transactions of this attachment are rolled back first. Throws Error on failure.
  void Drop();

  bool IsConnected() const { return attachment_ != nullptr; }

  // The database name of the last Connect() or Create(), as given.
  const std::string& database() const { return database_; }

  // Converts text between the program (UTF-8) and this connection's character set.
  const TextCodec& codec() const { return codec_; }

  // For Transaction and Statement: the open connection (throws Error when not connected), and a number
  // that changes with every connect, so that a statement prepared on an earlier connection is prepared
  // again.
  Firebird::IAttachment* handle() const;
  std::uint64_t generation() const { return generation_; }

  // For Statement: the idle prepared statements of the present connection, emptied whenever it ends, so
  // a handle is never reused on another connection. Its counters tell tests and measurements how many
  // prepares the server was asked for and how many were spared.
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

  Firebird::IAttachment* attachment_ = nullptr;
  std::string database_;
  TextCodec codec_;
  std::uint64_t generation_ = 0;
  std::vector<Transaction*> transactions_;
  StatementCache statement_cache_{kIdleStatementLimit};
};

}  // namespace tarv::fb
