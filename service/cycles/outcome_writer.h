// Writing what a send cycle has to say about its posts, beside the posts.
#ifndef TARV_SERVICE_CYCLES_OUTCOME_WRITER_H_
#define TARV_SERVICE_CYCLES_OUTCOME_WRITER_H_

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/status/status.h"
#include "service/cycles/commit_pacer.h"
#include "service/cycles/event_claims.h"
#include "service/database/service_database.h"

namespace tarv::service::cycles {

// Writes a cycle's log rows and removes its sent events, in the order they are handed over, on a
// thread of its own, so that the cycle's next post does not wait for them. Log rows and removals
// are held and committed together about once a second (CommitPacer) and when the writer finishes. A
// removal that fails, or whose commit fails, is logged: its element will be sent again.
//
// From construction until Finish(), the service's connection belongs to the writer's thread: the
// cycle must not use `database` or `claims` meanwhile.
class OutcomeWriter {
 public:
  // Starts the thread. `database` and `claims` must outlive the writer; `kind` names the events.
  OutcomeWriter(ServiceDatabase& database, EventClaims& claims, std::string_view kind);
  // Finishes.
  ~OutcomeWriter();

  OutcomeWriter(const OutcomeWriter&) = delete;
  OutcomeWriter& operator=(const OutcomeWriter&) = delete;

  // Writes `row` to the log (RegistraLog).
  void Log(std::string row);
  // Removes the claimed event of the sent element `element_id`.
  void Remove(int element_id);
  // Writes and commits everything handed over, then ends the thread. Later calls do nothing.
  void Finish();

 private:
  struct Task {
    std::string row;     // a log row, or
    int element_id = 0;  // the element whose event to remove
    bool is_removal = false;
  };

  void Hand(Task task);
  void Write();
  void RemoveSent(int element_id);
  void CommitHeldWrites();
  // Logs that the removal of `element_id`'s event failed with `failure`.
  void LogFailedRemoval(int element_id, const Status& failure);

  ServiceDatabase& database_;
  EventClaims& claims_;
  std::string kind_;
  CommitPacer pacer_;
  std::vector<int> uncommitted_removals_;  // the writer thread's own

  std::mutex mutex_;
  std::condition_variable handed_;
  std::deque<Task> tasks_;
  bool finishing_ = false;
  std::thread thread_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_OUTCOME_WRITER_H_
