/*
 * Starts, commits and rolls back one transaction handle of an attachment, from a parameter block
 * built from the options. The object registers with its attachment on construction and unregisters
 * on destruction, and a null handle means inactive. handle() guards every use by statements,
 * throwing when the transaction is inactive or the connection is lost. Abandon() ends the
 * transaction without reporting failures.
 */
#include "platform/firebird/transaction.h"

#include <ibase.h>

#include <string>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/status.h"

namespace tarv::fb {
namespace {

// The transaction parameter block of `options`.
std::vector<unsigned char> BuildTpb(const TransactionOptions& options) {
  // The block opens with its version byte, then one flag each for access mode, isolation and lock
  // resolution.
  std::vector<unsigned char> tpb = {isc_tpb_version3};
  tpb.push_back(options.read_only ? isc_tpb_read : isc_tpb_write);
  if (options.isolation == Isolation::kSnapshot) {
    tpb.push_back(isc_tpb_concurrency);
  } else {
    tpb.push_back(isc_tpb_read_committed);
    // The record-version flag follows only read committed; snapshot (concurrency) takes none.
    tpb.push_back(options.isolation == Isolation::kReadCommitted ? isc_tpb_rec_version
                                                                 : isc_tpb_no_rec_version);
  }
  tpb.push_back(options.wait ? isc_tpb_wait : isc_tpb_nowait);
  // The timeout is written as its tag, a length byte of 4 and the seconds least significant byte
  // first: 10 seconds gives 4, 10, 0, 0, 0 after the tag. Without wait, or with 0 or fewer
  // seconds, no timeout is written.
  if (options.wait && options.lock_timeout_seconds > 0) {
    const unsigned seconds = static_cast<unsigned>(options.lock_timeout_seconds);
    tpb.push_back(isc_tpb_lock_timeout);
    tpb.push_back(4);
    for (int shift = 0; shift < 32; shift += 8)
      tpb.push_back(static_cast<unsigned char>(seconds >> shift));
  }
  return tpb;
}

}  // namespace

Transaction::Transaction(Attachment& attachment, TransactionOptions options)
    : attachment_(attachment), options_(options) {
  attachment_.Register(this);
}

Transaction::~Transaction() {
  Abandon();
  attachment_.Unregister(this);
}

void Transaction::Start() {
  if (transaction_ != nullptr) throw Error("The transaction is already active.");
  const std::vector<unsigned char> tpb = BuildTpb(options_);
  CallStatus status;
  Firebird::ITransaction* transaction = attachment_.handle()->startTransaction(
      &status, static_cast<unsigned>(tpb.size()), tpb.data());
  attachment_.Check(status);
  // Stored only after Check() succeeds, so a failed start leaves the transaction inactive.
  transaction_ = transaction;
}

void Transaction::Commit() {
  CallStatus status;
  handle()->commit(&status);  // releases the interface on success
  attachment_.Check(status);
  // Cleared only after Check(), so a failed commit keeps the handle and the transaction stays
  // active for a rollback.
  transaction_ = nullptr;
}

void Transaction::Rollback() {
  Firebird::ITransaction* transaction = transaction_;
  if (transaction == nullptr) throw Error("The transaction is not active.");
  if (attachment_.lost()) {
    Abandon();  // the server has ended it with the connection
    throw ConnectionLostError();
  }
  CallStatus status;
  transaction->rollback(&status);  // releases the interface on success
  // A transaction that the server cannot roll back (a lost connection) is over all the same.
  if (status.Failed()) transaction->release();
  // Cleared before Check() throws, so even a failed rollback leaves the transaction inactive.
  transaction_ = nullptr;
  attachment_.Check(status);
}

void Transaction::CommitRetaining() {
  CallStatus status;
  // The handle is kept, since a retaining commit leaves the transaction open.
  handle()->commitRetaining(&status);
  attachment_.Check(status);
}

void Transaction::ExecuteAsGiven(std::string_view sql) {
  const std::string text = attachment_.codec().ToDatabase(sql);
  attachment_.statement_cache().Clear();
  CallStatus status;
  attachment_.handle()->execute(&status, handle(), static_cast<unsigned>(text.size()), text.c_str(),
                                SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
  attachment_.Check(status);
}

Firebird::ITransaction* Transaction::handle() const {
  if (transaction_ == nullptr) throw Error("The transaction is not active.");
  attachment_.handle();  // throws when the connection is lost
  return transaction_;
}

void Transaction::Abandon() {
  if (transaction_ == nullptr) return;
  CallStatus status;
  // On a lost connection no server call is made and the interface is only released; a failed
  // rollback is also only released, and nothing is thrown.
  if (!attachment_.lost()) transaction_->rollback(&status);  // releases the interface on success
  if (attachment_.lost() || status.Failed()) transaction_->release();
  transaction_ = nullptr;
}

}  // namespace tarv::fb
