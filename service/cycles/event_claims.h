// Taking a queued change event out of the queue for the time it is being sent.
#ifndef TARV_SERVICE_CYCLES_EVENT_CLAIMS_H_
#define TARV_SERVICE_CYCLES_EVENT_CLAIMS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"

namespace tarv::service::cycles {

// A send claims its element's pending event before it reads the element, by moving the event's
// PROCESO_ID from 0 (pending) to kBeingSent. The unique key of QXTARV_GTT_EVENTOS (kind, PROCESO_ID,
// element) then lets the ERP's triggers queue a fresh pending event for any change made while the element
// is being sent, instead of merging it into the event that the send is about to remove. After the post
// the claimed event is removed (the platform has the element) or given back (it must be sent again).
// A claim that a killed service left behind is given back by the next run of its cycle, so no event is
// ever lost; at worst an element is sent twice.
//
// Every claim, removal and give-back is committed at once in a short transaction of its own that never
// waits for a lock: the ERP users' triggers wait for it at most for that short moment, and it never waits
// for them. Only one service may work on a company's queue.
class EventClaims {
 public:
  // PROCESO_ID of an event that is being sent. The triggers write 0.
  static constexpr int kBeingSent = -1;

  // Works on the connection `attachment`, which must outlive this object and be connected when its
  // members are called.
  explicit EventClaims(fb::Attachment& attachment);

  // Gives back every event of `kind` still claimed by an earlier run (see GiveBack). Throws fb::Error when
  // the claimed events cannot be read.
  void GiveBackLeftClaims(std::string_view kind);

  // Claims the pending event of `kind` for `element_id`. When `probe_sql` is not empty it then reads the
  // element's rows with it (parameter ID) in a transaction that fails on a record version that another
  // transaction has not ended, and takes no lock: an ERP user's transaction that still holds an
  // uncommitted change of the element may have merged that change into this event, so the claim is given
  // back and the element waits until that transaction has ended.
  // False when nothing was claimed: the element is held so, the event was removed or is held by another
  // process, or an older claim of the element is still to be given back. Throws fb::Error on any other
  // failure, with nothing left claimed.
  bool Claim(std::string_view kind, int element_id, std::string_view probe_sql);

  // Removes the claimed event: the platform has the element. A pending event queued meanwhile stays.
  // Returns "" on success, else the failure's message; the event then stays claimed until the cycle's
  // next run gives it back. Never throws.
  std::string Remove(std::string_view kind, int element_id);

  // Gives the claimed event back to the queue with its place in the order, or drops it when a fresh
  // pending event of the element was queued meanwhile (that one stands for both). When an ERP user's
  // transaction still holds such a fresh event, the claim stays for the next run to give back. Never
  // throws.
  void GiveBack(std::string_view kind, int element_id);

 private:
  // Runs `sql` with NOM_TABLA, ELEMENTO_ID and EN_ENVIO, and commits. Returns the number of rows it
  // touched. Throws fb::Error after rolling back.
  std::uint64_t Commit(std::string_view sql, std::string_view kind, int element_id);
  // True when `probe_sql` meets a row that another transaction changed and has not ended. Throws
  // fb::Error on any other failure.
  bool IsChangedByAnother(std::string_view probe_sql, int element_id);
  // Rolls the transaction back when it is active; never throws.
  void RollBack();

  fb::Transaction transaction_;
  fb::Transaction probe_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_EVENT_CLAIMS_H_
