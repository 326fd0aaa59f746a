#ifndef TARV_RESTSERVER_ORDERS_PURCHASE_ORDER_GUARD_H_
#define TARV_RESTSERVER_ORDERS_PURCHASE_ORDER_GUARD_H_

#include <string>
#include <string_view>

#include "restserver/writers/folio_turns.h"

namespace tarv::fb {
class Transaction;
}

namespace tarv::rest {

// Keeps one purchase order from becoming two orders when the platform sends
// it again, also when the copies arrive at the same moment.
//
// Within the open transaction of one order, Claim() inserts a lock row into
// QXTARV_PEDIDOS whose PEDIDO_ID (negative, so that no document id can take
// it) is derived from the purchase order. A second order with the same
// purchase order inserts the same key and waits until the first one's
// transaction ends; Release() deletes the row before that transaction
// commits, so the waiter's insert then goes through and its look-up sees the
// first order committed. No reader ever sees a lock row: it never outlives
// the transaction that inserted it. Two different purchase orders that share
// a key only wait for each other.
//
// Copies that wait in the database for the same lock row deadlock each other
// once its holder ends: each has already entered its own row in the key's
// index and waits for the others' to go. The copies in this process therefore
// take turns on the lock row first (as writers take turns on a folio series),
// and only one of them at a time inserts it.
class PurchaseOrderGuard {
 public:
  explicit PurchaseOrderGuard(fb::Transaction& transaction);

  // Takes the lock of `orden_compra` (not empty, at most 35 characters) and
  // returns the folio of the first order that is not cancelled and is
  // recorded in QXTARV_PEDIDOS with it; empty when there is none. While
  // another order holds the lock it waits, up to a minute in all, then throws
  // a lock time-out (a busy database). Other database errors throw fb::Error.
  std::string Claim(std::string_view orden_compra);

  // Deletes the lock row taken by Claim(), if any. Throws fb::Error.
  void Release();

  // Ends the turn of this process on the lock row, once the transaction has
  // ended: the next copy waiting in this process then claims it. Also done
  // when the guard ends.
  void EndTurn() { turn_.Release(); }

 private:
  fb::Transaction& transaction_;
  long long lock_id_ = 0;  // 0 while no lock row is held
  FolioTurns::Turn turn_;
};

// The lock row's PEDIDO_ID for `orden_compra`: a stable hash, always below 0.
long long PurchaseOrderLockId(std::string_view orden_compra);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_PURCHASE_ORDER_GUARD_H_
