#include "service/cycles/event_claims.h"

#include <exception>
#include <limits>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"

namespace tarv::service::cycles {
namespace {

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

// Every claimed event of the kind goes back to pending, keeping its id and so its place. When a
// fresh pending event of the element is committed, the unique key refuses the move and the claimed
// row goes: the fresh one carries the change. When an ERP user's transaction holds such a fresh
// event, the claim stays.
constexpr std::string_view kGiveBack =
    "EXECUTE BLOCK (NOM_TABLA VARCHAR(31) = :NOM_TABLA, EN_ENVIO INTEGER = :EN_ENVIO)\n"
    "AS\n"
    "DECLARE VARIABLE EVENTO_ID INTEGER;\n"
    "BEGIN\n"
    "  FOR SELECT QXTARV_GTT_EVENTO_ID FROM QXTARV_GTT_EVENTOS\n"
    "      WHERE NOM_TABLA = :NOM_TABLA AND PROCESO_ID = :EN_ENVIO\n"
    "      INTO :EVENTO_ID DO\n"
    "  BEGIN\n"
    "    UPDATE QXTARV_GTT_EVENTOS SET PROCESO_ID = 0 WHERE QXTARV_GTT_EVENTO_ID = :EVENTO_ID;\n"
    "    WHEN GDSCODE lock_conflict, GDSCODE deadlock, GDSCODE update_conflict DO\n"
    "    BEGIN\n"
    "    END\n"
    "    WHEN SQLCODE -803 DO\n"
    "      DELETE FROM QXTARV_GTT_EVENTOS WHERE QXTARV_GTT_EVENTO_ID = :EVENTO_ID;\n"
    "  END\n"
    "END";

// The oldest pending events of the kind, each claimed unless an ERP user's transaction is changing
// it; gives the claimed elements, oldest first.
constexpr std::string_view kClaimOldest =
    "EXECUTE BLOCK (NOM_TABLA VARCHAR(31) = :NOM_TABLA, EN_ENVIO INTEGER = :EN_ENVIO, LIMITE INTEGER = :LIMITE)\n"
    "RETURNS (ELEMENTO_ID INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE EVENTO_ID INTEGER;\n"
    "BEGIN\n"
    "  FOR SELECT FIRST (:LIMITE) QXTARV_GTT_EVENTO_ID, ELEMENTO_ID FROM QXTARV_GTT_EVENTOS\n"
    "      WHERE NOM_TABLA = :NOM_TABLA AND PROCESO_ID = 0\n"
    "      ORDER BY QXTARV_GTT_EVENTO_ID\n"
    "      INTO :EVENTO_ID, :ELEMENTO_ID DO\n"
    "  BEGIN\n"
    "    UPDATE QXTARV_GTT_EVENTOS SET PROCESO_ID = :EN_ENVIO\n"
    "     WHERE QXTARV_GTT_EVENTO_ID = :EVENTO_ID AND PROCESO_ID = 0;\n"
    "    IF (ROW_COUNT > 0) THEN SUSPEND;\n"
    "    WHEN GDSCODE lock_conflict, GDSCODE deadlock, GDSCODE update_conflict, SQLCODE -803 DO\n"
    "    BEGIN\n"
    "    END\n"
    "  END\n"
    "END";

constexpr std::string_view kRemove =
    "DELETE FROM QXTARV_GTT_EVENTOS "
    "WHERE NOM_TABLA = :NOM_TABLA AND ELEMENTO_ID = :ELEMENTO_ID AND PROCESO_ID = :EN_ENVIO";

// The number of rows of each claimed element, read from the claimed events on.
std::string ClaimedRowsSql(const ElementRows& rows) {
  return "SELECT E.ELEMENTO_ID, (SELECT COUNT(*) FROM " + std::string(rows.table) + " A WHERE A." +
         std::string(rows.key) +
         " = E.ELEMENTO_ID) AS FILAS\n"
         "FROM QXTARV_GTT_EVENTOS E WHERE E.NOM_TABLA = :NOM_TABLA AND E.PROCESO_ID = :EN_ENVIO";
}

// The number of rows of one element.
std::string ElementRowsSql(const ElementRows& rows) {
  return "SELECT COUNT(*) AS FILAS FROM " + std::string(rows.table) + " A WHERE A." +
         std::string(rows.key) + " = :ID";
}

// Reads every row of `query` (already given its parameters) in `probe`, which is started and ended
// here. True when a row that another transaction changed and has not ended stood in the way. Throws
// fb::Error on any other failure.
bool MeetsUncommittedChange(fb::Transaction& probe, fb::Statement& query) {
  try {
    probe.Start();
    query.Open();
    while (query.Fetch()) continue;
    probe.Commit();
    return false;
  } catch (const fb::Error& error) {
    try {
      if (probe.IsActive()) probe.Rollback();
    } catch (const std::exception&) {
      // The connection is gone; the failure that led here is the one to report.
    }
    if (error.IsDeadlockOrLockConflict()) return true;
    throw;
  }
}

}  // namespace

EventClaims::EventClaims(fb::Attachment& attachment)
    : claims_(attachment, NoWait()),
      removals_(attachment, NoWait()),
      probe_(attachment, UncommittedProbe()) {}

void EventClaims::RollBack(fb::Transaction& transaction) {
  try {
    if (transaction.IsActive()) transaction.Rollback();
  } catch (const std::exception&) {
    // The connection is gone; the failure that led here is the one to report.
  }
}

void EventClaims::RunGiveBack(std::string_view kind) {
  fb::Statement give_back(claims_, kGiveBack);
  give_back.SetText("NOM_TABLA", kind);
  give_back.SetInt("EN_ENVIO", kBeingSent);
  give_back.Execute();
}

std::vector<int> EventClaims::ClaimOldest(std::string_view kind, int limit) {
  return Claim(kind, limit, true);
}

std::vector<int> EventClaims::ClaimMore(std::string_view kind, int limit) {
  return Claim(kind, limit, false);
}

std::vector<int> EventClaims::Claim(std::string_view kind, int limit, bool give_back_first) {
  std::vector<int> claimed;
  try {
    claims_.Start();
    if (give_back_first) RunGiveBack(kind);
    fb::Statement claim(claims_, kClaimOldest);
    claim.SetText("NOM_TABLA", kind);
    claim.SetInt("EN_ENVIO", kBeingSent);
    claim.SetInt("LIMITE", limit > 0 ? limit : std::numeric_limits<int>::max());
    claim.Open();
    while (claim.Fetch()) claimed.push_back(static_cast<int>(claim.GetInt("ELEMENTO_ID")));
    claims_.Commit();
  } catch (...) {
    RollBack(claims_);
    throw;
  }
  return claimed;
}

std::set<int> EventClaims::ChangedByOthers(std::string_view kind, const ElementRows& rows,
                                           const std::vector<int>& element_ids) {
  std::set<int> changed;
  if (element_ids.empty()) return changed;
  // Usually nobody is changing any of them: one read tells. Otherwise each element is read on its
  // own.
  fb::Statement all(probe_, ClaimedRowsSql(rows));
  all.SetText("NOM_TABLA", kind);
  all.SetInt("EN_ENVIO", kBeingSent);
  if (!MeetsUncommittedChange(probe_, all)) return changed;
  fb::Statement one(probe_, ElementRowsSql(rows));
  for (const int element_id : element_ids) {
    one.SetInt("ID", element_id);
    if (MeetsUncommittedChange(probe_, one)) changed.insert(element_id);
  }
  return changed;
}

Status EventClaims::Remove(std::string_view kind, int element_id) {
  try {
    if (!removals_.IsActive()) removals_.Start();
    fb::Statement remove(removals_, kRemove);
    remove.SetText("NOM_TABLA", kind);
    remove.SetInt("ELEMENTO_ID", element_id);
    remove.SetInt("EN_ENVIO", kBeingSent);
    remove.Execute();
    return Status::OK();
  } catch (const std::exception& error) {
    return StatusOf(error);
  }
}

Status EventClaims::CommitRemovals() {
  try {
    if (removals_.IsActive()) removals_.Commit();
    return Status::OK();
  } catch (const std::exception& error) {
    RollBack(removals_);
    return StatusOf(error);
  }
}

void EventClaims::GiveBackAll(std::string_view kind) {
  try {
    claims_.Start();
    RunGiveBack(kind);
    claims_.Commit();
  } catch (...) {
    RollBack(claims_);
    throw;
  }
}

}  // namespace tarv::service::cycles
