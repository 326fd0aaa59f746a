/*
 * Runs a thread that takes log rows and removals from a mutex-guarded queue in handing order,
 * writes each on the service connection, and commits held removals and the log batch together when
 * the pacer says so and once more on finishing.
 */
#include "service/cycles/outcome_writer.h"

#include <utility>

namespace tarv::service::cycles {

OutcomeWriter::OutcomeWriter(ServiceDatabase& database, EventClaims& claims, std::string_view kind)
    : database_(database), claims_(claims), kind_(kind), thread_([this] { Write(); }) {}

OutcomeWriter::~OutcomeWriter() { Finish(); }

void OutcomeWriter::Log(std::string row) { Hand({.row = std::move(row)}); }

void OutcomeWriter::Remove(int element_id) {
  Hand({.row = {}, .element_id = element_id, .is_removal = true});
}

void OutcomeWriter::Hand(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  handed_.notify_one();
}

void OutcomeWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  handed_.notify_one();
  // After the first Finish the thread is no longer joinable, so the destructor's later call does
  // nothing more.
  if (thread_.joinable()) thread_.join();
}

void OutcomeWriter::Write() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      handed_.wait(lock, [&] { return finishing_ || !tasks_.empty(); });
      // Tasks are drained before a finish ends the loop, so nothing handed before Finish is lost.
      if (tasks_.empty()) break;  // finishing, and everything is written
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    if (task.is_removal) {
      RemoveSent(task.element_id);
    } else {
      database_.RegistraLog(task.row);
    }
    if (pacer_.Due()) CommitHeldWrites();
  }
  CommitHeldWrites();
}

void OutcomeWriter::RemoveSent(int element_id) {
  const Status removed = claims_.Remove(kind_, element_id);
  if (removed.ok()) {
    uncommitted_removals_.push_back(element_id);
  } else {
    LogFailedRemoval(element_id, removed);
  }
}

void OutcomeWriter::CommitHeldWrites() {
  const Status committed = claims_.CommitRemovals();
  if (!committed.ok()) {
    // On a failed commit every held removal stays claimed, so each is logged as to be sent again.
    for (const int element_id : uncommitted_removals_) LogFailedRemoval(element_id, committed);
  }
  uncommitted_removals_.clear();
  // Committed after the removals, so failure rows logged just above go out in this batch.
  database_.CommitLogBatch();
  pacer_.Committed();
}

void OutcomeWriter::LogFailedRemoval(int element_id, const Status& failure) {
  database_.RegistraLog("No se pudo eliminar de la cola el evento enviado de " + kind_ + " id " +
                        std::to_string(element_id) +
                        "; se enviará de nuevo.Error:" + failure.message());
}

}  // namespace tarv::service::cycles
