// Taking queued change events out of the queue for the time they are being sent.
#ifndef TARV_SERVICE_CYCLES_EVENT_CLAIMS_H_
#define TARV_SERVICE_CYCLES_EVENT_CLAIMS_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "platform/status/status.h"

namespace tarv::service::cycles {

// The rows of an element that an ERP user's transaction changes when it changes the element:
// `table` read where `key` equals the element's id. Both are names written in the program, never
// read from outside.
struct ElementRows {
  std::string_view table;
  std::string_view key;
};

// A send cycle claims its events before it reads their elements, by moving their PROCESO_ID from 0
// (pending) to kBeingSent. The unique key of QXTARV_GTT_EVENTOS (kind, PROCESO_ID, element) then
// lets the ERP's triggers queue a fresh pending event for any change made while an element is being
// sent, instead of merging it into the event that the send is about to remove. After the post the
// claimed event is removed (the platform has the element) or given back (it must be sent again).
// Claims that a killed service left behind are given back by the next claim of their kind, so no
// event is ever lost; at worst an element is sent twice.
//
// Claims and give-backs are committed at once, in short transactions that never wait for a lock:
// the ERP users' triggers wait for them at most for that short moment, and they never wait for the
// users. Removals touch only claimed rows, which no trigger reads, so they are held in a
// transaction of their own and committed together (each commit forces a write to disk). Only one
// service may work on a company's queue.
class EventClaims {
 public:
  // PROCESO_ID of an event that is being sent. The triggers write 0.
  static constexpr int kBeingSent = -1;

  // Works on the connection `attachment`, which must outlive this object and be connected when its
  // members are called.
  explicit EventClaims(fb::Attachment& attachment);

  // Gives back the claims of `kind` left by an earlier run (see GiveBackAll), then claims the
  // `limit` oldest pending events of `kind` (every one when `limit` is 0), and commits. Returns the
  // claimed elements' ids, oldest first. An event that an ERP user's transaction is changing stays
  // pending. Throws fb::Error with nothing claimed.
  std::vector<int> ClaimOldest(std::string_view kind, int limit);

  // Claims the `limit` oldest pending events of `kind` beyond those claimed already, giving none
  // back, and commits: for a cycle that needs more elements than its first claim gave. Returns the
  // claimed elements' ids, oldest first. Throws fb::Error with nothing claimed.
  std::vector<int> ClaimMore(std::string_view kind, int limit);

  // Of the claimed `element_ids` of `kind`, the ones whose `rows` an ERP user's transaction has
  // changed and not ended. Such a change may have been merged into the claimed event before the
  // claim, so the element must wait until that transaction has ended: its claim is to be given back
  // unsent. Reads without taking a lock, in a transaction that fails on a record version another
  // transaction has not ended. Throws fb::Error on any other failure.
  std::set<int> ChangedByOthers(std::string_view kind, const ElementRows& rows,
                                const std::vector<int>& element_ids);

  // Removes the claimed event of `kind` for `element_id`: the platform has the element. A pending
  // event queued meanwhile stays. The removal waits in its transaction for CommitRemovals(). On
  // failure the event stays claimed; the status has the kind the database's error tells (kFailed
  // for any other failure) and its message. Never throws.
  Status Remove(std::string_view kind, int element_id);

  // Commits the removals made since the last call; OK also when there were none. On failure those
  // events stay claimed; the status has the kind the database's error tells (kFailed for any other
  // failure) and its message. Never throws.
  Status CommitRemovals();

  // Gives every claimed event of `kind` back to the queue with its place in the order, or drops it
  // when a fresh pending event of its element was queued meanwhile (that one stands for both), and
  // commits. A claim whose element an ERP user's transaction is queuing a fresh event for stays
  // claimed, for the next claim of its kind to give back. The removals must have been committed.
  // Throws fb::Error.
  void GiveBackAll(std::string_view kind);

 private:
  // Runs the give-back of `kind` in the claim transaction, which must be active.
  void RunGiveBack(std::string_view kind);
  // ClaimOldest, or ClaimMore when `give_back_first` is false.
  std::vector<int> Claim(std::string_view kind, int limit, bool give_back_first);
  // The transaction `transaction`, rolled back when active; never throws.
  static void RollBack(fb::Transaction& transaction);

  fb::Transaction claims_;
  fb::Transaction removals_;
  fb::Transaction probe_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_EVENT_CLAIMS_H_
