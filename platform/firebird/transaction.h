#pragma once

#include <string_view>

#include "platform/firebird/transaction_options.h"

namespace Firebird {
class ITransaction;
}

namespace tarv::fb {

class Attachment;

// A transaction of one attachment, started and ended as often as needed with the same options. An
// attachment may have several at once. Must be destroyed before its attachment.
class Transaction {
 public:
  // Not active; Start() begins it.
  explicit Transaction(Attachment& attachment, TransactionOptions options = {});
  // Rolls back when active; never throws.
  ~Transaction();

  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Begins the transaction. Throws Error when it is already active or the attachment is not
  // connected.
  void Start();

  // Each ends the transaction (it becomes inactive). Throw Error when it is not active or the
  // server refuses; after a failed Commit() the transaction stays active, so the caller may roll it
  // back.
  void Commit();
  void Rollback();

  // Commit keeping the transaction open: the changes become permanent, the transaction stays
  // active.
  void CommitRetaining();

  bool IsActive() const { return transaction_ != nullptr; }

  // Runs `sql` exactly as given, with no parameters and no result: DDL ("CREATE TABLE ...") and
  // PSQL definitions ("CREATE PROCEDURE ... AS BEGIN ... :VAR ...; END") whose colons are not
  // parameters. The attachment's idle prepared statements are freed first, since the server refuses
  // to change or drop an object that a prepared statement uses. Throws Error.
  void ExecuteAsGiven(std::string_view sql);

  Attachment& attachment() const { return attachment_; }

  // For Statement: the active transaction (throws Error when not active).
  Firebird::ITransaction* handle() const;

 private:
  friend class Attachment;
  // The attachment is going away: roll back without reporting failures.
  void Abandon();

  Attachment& attachment_;
  TransactionOptions options_;
  Firebird::ITransaction* transaction_ = nullptr;
};

}  // namespace tarv::fb
