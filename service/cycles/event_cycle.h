// The routine that every event send cycle runs over its member.
#ifndef TARV_SERVICE_CYCLES_EVENT_CYCLE_H_
#define TARV_SERVICE_CYCLES_EVENT_CYCLE_H_

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/status/result.h"
#include "service/cycles/cycle_member.h"
#include "service/cycles/cycle_tools.h"
#include "service/cycles/outcome_writer.h"
#include "service/cycles/prepared_document.h"
#include "service/database/service_database.h"
#include "service/platform/platform_client.h"

namespace tarv::service::cycles {

// One send cycle of change events: claims the oldest pending events of its member's kind and, for
// each, builds the element's document, posts it and logs the outcome.
//   - accepted (200 with "OK") or rejected (200 without): the claimed event is removed;
//   - not delivered (any other status): the event waits for a later tick;
//   - a document that cannot be built: the event waits, to be tried again on a later tick, and the
//     cycle goes on with the others; the element's error is logged when it first fails, then at
//     most once an hour with the number of failures since (CycleTools::unbuilt_documents). Such an
//     element takes no place among the member's `limit` posts: the cycle claims another event in
//     its stead, up to kClaimsPerPost times the limit in all, so that a kind whose documents all
//     fail costs bounded work;
//   - a transport failure or any other error: the general error is logged and the cycle stops. The
//     same general error again is logged at most every few minutes with its count, and the first
//     run that ends well after it says it works again (CycleTools::general_failures).
// When the cycle ends, every claim it did not remove is given back with its place in the order.
// Events queued while an element was being sent stay pending, so that change is sent on a later
// tick. An element that an ERP user's transaction is still changing is skipped and keeps its place
// for a later tick.
//
// The documents are read ahead on connections of their own (DocumentReaders) and the log rows and
// removals written beside the posts (OutcomeWriter); the posts, and so the rows, keep the events'
// order. The address and key of each post are read just before it (PostSettingsReader).
class EventCycle {
 public:
  // How many events a run claims at most, per post its member allows, when documents cannot be
  // built.
  static constexpr int kClaimsPerPost = 10;

  // Everything must outlive the cycle; `member` is usually one of cycle_members.h.
  EventCycle(const CycleMember& member, ServiceDatabase& database, CycleTools& tools,
             PlatformClient& platform);

  // Runs the cycle once. Catches its own errors. When `stop` is requested it ends after the post in
  // progress.
  void Run(std::stop_token stop);

 private:
  // Claims up to `limit` elements to send, oldest first, leaving out those an ERP user's
  // transaction is changing; the first claim of a run gives back what an earlier run left claimed.
  std::vector<int> ClaimElements(int limit, bool first);
  // Claims and sends rounds of elements until none is left or the member's room for posts is used
  // up. OK when the run ended well; kStopping when `stop` ended it; else the transport failure that
  // ended it. Throws any other general error.
  Status SendRounds(std::stop_token stop);
  // Reads, posts and logs the claimed elements in order: the number of elements whose documents
  // could not be built. Fails with kStopping when `stop` ends it, and on a transport failure;
  // throws any other general error; either way after the rows of the elements before it are
  // written.
  Result<std::size_t> SendAll(const std::vector<int>& claimed, std::stop_token stop);
  // Sends one claimed element whose document `prepared` holds. False when its document could not be
  // built; fails on a transport failure.
  Result<bool> Send(int element_id, PreparedDocument prepared, OutcomeWriter& writer);
  // Writes the general error `failure`, unless the same was written a moment ago.
  void LogGeneralFailure(const Status& failure);

  const CycleMember& member_;
  ServiceDatabase& database_;
  CycleTools& tools_;
  PlatformClient& platform_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_EVENT_CYCLE_H_
