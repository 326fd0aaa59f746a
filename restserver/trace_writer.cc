/*
 * SaveTrace checks room, writes the file, frees the slot and then updates the folder's counts.
 * TraceWriter runs it on one thread fed by a mutex-guarded queue, and a single condition variable
 * signals new traces, finished saves and stopping.
 */
#include "restserver/trace_writer.h"

#include <utility>

#include "restserver/trace_file.h"

namespace tarv::rest {

void SaveTrace(const std::filesystem::path& folder, const PendingTrace& trace, TraceSlots& slots,
               TraceFolder* bound) {
  const std::string text = TraceText(trace.lines);
  // A trace dropped for want of room still frees its slot, which would otherwise stay held for
  // good.
  if (bound != nullptr && !bound->KeepsRoomFor(text.size())) return slots.Release(trace.slot);
  const TraceFileResult result = SaveTraceFile(folder / trace.name, text);
  slots.Release(trace.slot);
  if (bound == nullptr) return;
  if (result == TraceFileResult::kSaved) bound->Written(trace.name);
  if (result == TraceFileResult::kNoRoom) bound->NoRoom();
}

// thread_ is declared last, so every member it reads is built before the thread starts.
TraceWriter::TraceWriter(std::filesystem::path folder, TraceSlots& slots, TraceFolder* bound)
    : folder_(std::move(folder)), slots_(slots), bound_(bound), thread_([this] { SaveHanded(); }) {}

TraceWriter::~TraceWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TraceWriter::Hand(PendingTrace trace) {
  {
    std::lock_guard lock(mutex_);
    handed_.push_back(std::move(trace));
  }
  changed_.notify_all();
}

void TraceWriter::WaitSaved() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return handed_.empty() && !saving_; });
}

void TraceWriter::SaveHanded() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !handed_.empty() || stopping_; });
    // The stop is honoured only once the queue is empty.
    if (handed_.empty()) return;  // stopping, with everything saved
    PendingTrace trace = std::move(handed_.front());
    handed_.pop_front();
    saving_ = true;
    // The lock is dropped while saving so that Hand never waits on disk writes; saving_ keeps
    // WaitSaved from returning during that gap.
    lock.unlock();
    SaveTrace(folder_, trace, slots_, bound_);
    lock.lock();
    saving_ = false;
    changed_.notify_all();
  }
}

}  // namespace tarv::rest
