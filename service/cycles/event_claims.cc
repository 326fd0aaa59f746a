#include "service/cycles/event_claims.h"

#include <exception>
#include <vector>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"

namespace tarv::service::cycles {
namespace {

// A second row with the same kind, PROCESO_ID and element (the queue's unique key).
constexpr std::int64_t kDuplicateKey = 335544349;        // isc_no_dup
constexpr std::int64_t kUniqueKeyViolation = 335544665;  // isc_unique_key_violation

bool IsDuplicateKey(const fb::Error& error) {
  return error.HasCode(kDuplicateKey) || error.HasCode(kUniqueKeyViolation);
}

fb::TransactionOptions NoWait() {
  fb::TransactionOptions options;
  options.wait = false;
  return options;
}

// Reads that fail at once on a record version another transaction has not ended, and lock nothing.
fb::TransactionOptions UncommittedProbe() {
  fb::TransactionOptions options;
  options.isolation = fb::Isolation::kReadCommittedNoRecordVersion;
  options.read_only = true;
  options.wait = false;
  return options;
}

constexpr std::string_view kClaim =
    "UPDATE QXTARV_GTT_EVENTOS SET PROCESO_ID = :EN_ENVIO "
    "WHERE NOM_TABLA = :NOM_TABLA AND ELEMENTO_ID = :ELEMENTO_ID AND PROCESO_ID = 0";
constexpr std::string_view kGiveBack =
    "UPDATE QXTARV_GTT_EVENTOS SET PROCESO_ID = 0 "
    "WHERE NOM_TABLA = :NOM_TABLA AND ELEMENTO_ID = :ELEMENTO_ID AND PROCESO_ID = :EN_ENVIO";
constexpr std::string_view kRemove =
    "DELETE FROM QXTARV_GTT_EVENTOS "
    "WHERE NOM_TABLA = :NOM_TABLA AND ELEMENTO_ID = :ELEMENTO_ID AND PROCESO_ID = :EN_ENVIO";

}  // namespace

EventClaims::EventClaims(fb::Attachment& attachment)
    : transaction_(attachment, NoWait()), probe_(attachment, UncommittedProbe()) {}

std::uint64_t EventClaims::Commit(std::string_view sql, std::string_view kind, int element_id) {
  try {
    transaction_.Start();
    fb::Statement statement(transaction_, sql);
    statement.SetText("NOM_TABLA", kind);
    statement.SetInt("ELEMENTO_ID", element_id);
    statement.SetInt("EN_ENVIO", kBeingSent);
    statement.Execute();
    const std::uint64_t touched = statement.AffectedRows();
    transaction_.Commit();
    return touched;
  } catch (...) {
    RollBack();
    throw;
  }
}

bool EventClaims::IsChangedByAnother(std::string_view probe_sql, int element_id) {
  try {
    probe_.Start();
    fb::Statement probe(probe_, probe_sql);
    probe.SetInt("ID", element_id);
    probe.Open();
    while (probe.Fetch()) continue;
    probe_.Commit();
    return false;
  } catch (const fb::Error& error) {
    try {
      if (probe_.IsActive()) probe_.Rollback();
    } catch (const std::exception&) {
      // The connection is gone; the failure that led here is the one to report.
    }
    if (error.IsDeadlockOrLockConflict()) return true;
    throw;
  }
}

void EventClaims::RollBack() {
  try {
    if (transaction_.IsActive()) transaction_.Rollback();
  } catch (const std::exception&) {
    // The connection is gone; the failure that led here is the one to report.
  }
}

void EventClaims::GiveBackLeftClaims(std::string_view kind) {
  std::vector<int> left;
  transaction_.Start();
  try {
    fb::Statement select(transaction_,
                         "SELECT ELEMENTO_ID FROM QXTARV_GTT_EVENTOS WHERE NOM_TABLA = :NOM_TABLA "
                         "AND PROCESO_ID = :EN_ENVIO ORDER BY QXTARV_GTT_EVENTO_ID");
    select.SetText("NOM_TABLA", kind);
    select.SetInt("EN_ENVIO", kBeingSent);
    select.Open();
    while (select.Fetch()) left.push_back(static_cast<int>(select.GetInt("ELEMENTO_ID")));
    transaction_.Commit();
  } catch (...) {
    RollBack();
    throw;
  }
  for (const int element_id : left) GiveBack(kind, element_id);
}

bool EventClaims::Claim(std::string_view kind, int element_id, std::string_view probe_sql) {
  try {
    if (Commit(kClaim, kind, element_id) == 0) return false;
  } catch (const fb::Error& error) {
    if (error.IsDeadlockOrLockConflict() || IsDuplicateKey(error)) return false;
    throw;
  }
  // Looked at only now that the claim is committed: a change saved from here on queues an event of its
  // own, and one saved before has either been committed or still holds its rows.
  try {
    if (probe_sql.empty() || !IsChangedByAnother(probe_sql, element_id)) return true;
  } catch (...) {
    GiveBack(kind, element_id);
    throw;
  }
  GiveBack(kind, element_id);
  return false;
}

std::string EventClaims::Remove(std::string_view kind, int element_id) {
  try {
    Commit(kRemove, kind, element_id);
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

void EventClaims::GiveBack(std::string_view kind, int element_id) {
  try {
    Commit(kGiveBack, kind, element_id);
  } catch (const fb::Error& error) {
    // A fresh pending event of the element is committed: it carries the change on its own.
    // Otherwise (an ERP user's transaction still holds a fresh event, or the connection failed) the claim
    // stays, and the cycle's next run gives it back.
    if (IsDuplicateKey(error)) Remove(kind, element_id);
  }
}

}  // namespace tarv::service::cycles
