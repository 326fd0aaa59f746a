// The routine that every event send cycle runs over its member.
#ifndef TARV_SERVICE_CYCLES_EVENT_CYCLE_H_
#define TARV_SERVICE_CYCLES_EVENT_CYCLE_H_

#include <stop_token>
#include <vector>

#include "service/cycles/cycle_member.h"
#include "service/cycles/document_readers.h"
#include "service/cycles/event_claims.h"
#include "service/cycles/outcome_writer.h"
#include "service/cycles/prepared_document.h"
#include "service/platform_client.h"
#include "service/service_database.h"

namespace tarv::service::cycles {

// One send cycle of change events: claims the oldest pending events of its member's kind and, for each,
// builds the element's document, posts it and logs the outcome.
//   - accepted (200 with "OK") or rejected (200 without): the claimed event is removed;
//   - not delivered (any other status): the event waits for a later tick;
//   - a builder error: the error is logged and the cycle stops;
//   - a transport failure or any other error: the general error is logged and the cycle stops.
// When the cycle ends, every claim it did not remove is given back with its place in the order. Events
// queued while an element was being sent stay pending, so that change is sent on a later tick. An element
// that an ERP user's transaction is still changing is skipped and keeps its place for a later tick.
//
// The documents are read ahead on connections of their own (DocumentReaders) and the log rows and
// removals written beside the posts (OutcomeWriter); the posts, and so the rows, keep the events' order.
class EventCycle {
 public:
  // Everything must outlive the cycle; `member` is usually one of cycle_members.h.
  EventCycle(const CycleMember& member, ServiceDatabase& database, DocumentReaders& readers, EventClaims& claims,
             PlatformClient& platform);

  // Runs the cycle once. Catches its own errors. When `stop` is requested it ends after the post in
  // progress.
  void Run(std::stop_token stop);

 private:
  // The claimed elements to send, oldest first: those that no ERP user's transaction is changing.
  std::vector<int> ClaimElements();
  // Sends one claimed element whose document `prepared` holds. False when the cycle must stop here (a
  // builder error). Throws on a transport failure.
  bool Send(int element_id, PreparedDocument prepared, OutcomeWriter& writer);

  const CycleMember& member_;
  ServiceDatabase& database_;
  DocumentReaders& readers_;
  EventClaims& claims_;
  PlatformClient& platform_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_EVENT_CYCLE_H_
