// The routine that every event send cycle runs over its member.
#ifndef TARV_SERVICE_CYCLES_EVENT_CYCLE_H_
#define TARV_SERVICE_CYCLES_EVENT_CYCLE_H_

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "service/builders/builders.h"
#include "service/cycles/commit_pacer.h"
#include "service/cycles/cycle_member.h"
#include "service/cycles/event_claims.h"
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
// that an ERP user's transaction is still changing is skipped and keeps its place for a later tick. Log
// rows and removals are committed together about once a second (see CommitPacer).
class EventCycle {
 public:
  // Everything must outlive the cycle; `member` is usually one of cycle_members.h.
  EventCycle(const CycleMember& member, ServiceDatabase& database, builders::Builders& builders,
             EventClaims& claims, PlatformClient& platform);

  // Runs the cycle once. Catches its own errors. When `stop` is requested it ends after the post in
  // progress.
  void Run(std::stop_token stop);

 private:
  // The claimed elements to send, oldest first: those that no ERP user's transaction is changing.
  std::vector<int> ClaimElements();
  // The element's name, folio or id as the log rows show it; nullopt when the member drops events whose
  // display query finds nothing.
  std::optional<std::string> DisplayText(int element_id);
  // Sends one claimed element. False when the cycle must stop here (a builder error).
  bool Send(int element_id);
  // Removes the sent element's claimed event, or logs why it could not: the element will be sent again.
  void RemoveSent(int element_id);
  // Commits the removals and log rows held so far; logs the removals that could not be committed.
  void CommitHeldWrites();
  void LogFailedRemoval(int element_id, const std::string& failure);

  const CycleMember& member_;
  ServiceDatabase& database_;
  builders::Builders& builders_;
  EventClaims& claims_;
  PlatformClient& platform_;
  CommitPacer pacer_;
  std::vector<int> uncommitted_removals_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_EVENT_CYCLE_H_
