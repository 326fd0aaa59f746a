#include "restserver/orders/purchase_order_guard.h"

#include <chrono>
#include <cstdint>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/transaction.h"
#include "restserver/writers/sql_values.h"

namespace tarv::rest {

namespace {

// The ERP indexes no purchase order in DOCTOS_VE; the product's QXTARV_PEDIDOS does. The lookup
// therefore starts from the orders recorded with the purchase order, through that index, and
// reaches each one's document through DOCTOS_VE's key, so that it never walks the ERP's orders,
// whatever the statistics make of a join. The few rows found are sorted ("+ 0"): in key order the
// server would walk the whole key of QXTARV_PEDIDOS up to the first one.
constexpr char kRecordedOrder[] =
    "SELECT FIRST 1 B.FOLIO_MICROSIP FROM QXTARV_PEDIDOS B "
    "WHERE B.ORDEN_COMPRA = :ORDEN_COMPRA AND EXISTS (SELECT 1 FROM DOCTOS_VE A "
    "WHERE A.DOCTO_VE_ID = B.PEDIDO_ID AND A.TIPO_DOCTO = 'P' AND A.ESTATUS <> 'C') "
    "ORDER BY B.PEDIDO_ID + 0";

// How long a copy of a purchase order waits, in all, for the order that holds its lock row: for its
// turn in this process, then in the database. Each wait for the row there ends at the transaction's
// lock time-out; while the holder (another process) is still at work the insert then fails as a
// duplicate key and is tried again, until this much time has passed.
constexpr std::chrono::seconds kLockWaitBudget{60};

// A duplicate lock row: another order's transaction, still open, holds it. A lock row never
// outlives its transaction, so it is never a committed row.
bool IsHeldByAnother(const fb::Error& error) {
  constexpr std::int64_t kDuplicateKey = 335544349;        // isc_no_dup
  constexpr std::int64_t kUniqueKeyViolation = 335544665;  // isc_unique_key_violation
  return error.HasCode(kDuplicateKey) || error.HasCode(kUniqueKeyViolation);
}

// The turns of this process's copies of a purchase order, keyed by the lock row's database and id.
FolioTurns& LockRowTurns() {
  static FolioTurns turns;
  return turns;
}

}  // namespace

long long PurchaseOrderLockId(std::string_view orden_compra) {
  // FNV-1a: the same key in every process and build, unlike std::hash.
  std::uint32_t hash = 2166136261u;
  for (const char c : orden_compra) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return -1 - static_cast<long long>(hash % 2147483647u);
}

PurchaseOrderGuard::PurchaseOrderGuard(fb::Transaction& transaction) : transaction_(transaction) {}

std::string PurchaseOrderGuard::Claim(std::string_view orden_compra) {
  const long long id = PurchaseOrderLockId(orden_compra);
  const auto give_up = std::chrono::steady_clock::now() + kLockWaitBudget;
  turn_ = LockRowTurns().Take(transaction_.attachment().database(), id, kLockWaitBudget);
  for (;;) {
    try {
      ExecuteSql(transaction_, "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID) VALUES (:PEDIDO_ID)",
                 {{"PEDIDO_ID", static_cast<std::int64_t>(id)}});
      break;
    } catch (const fb::Error& error) {
      if (!IsHeldByAnother(error)) throw;
      if (std::chrono::steady_clock::now() >= give_up) {
        throw fb::Error(
            "lock time-out on wait transaction: the purchase order is being recorded by another "
            "request",
            {fb::error_code::kLockTimeout});
      }
    }
  }
  lock_id_ = id;
  return FirstText(transaction_, kRecordedOrder, {{"ORDEN_COMPRA", std::string(orden_compra)}},
                   "FOLIO_MICROSIP");
}

void PurchaseOrderGuard::Release() {
  if (lock_id_ == 0) return;
  ExecuteSql(transaction_, "DELETE FROM QXTARV_PEDIDOS WHERE PEDIDO_ID = :PEDIDO_ID",
             {{"PEDIDO_ID", static_cast<std::int64_t>(lock_id_)}});
  lock_id_ = 0;
}

}  // namespace tarv::rest
