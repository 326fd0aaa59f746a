// The request traces' saving, off the calls' threads: a call claims a trace slot, makes its
// trace's name and lines at its own moment, hands them over and goes on; the writer's thread saves
// each in the order handed over, then frees its slot and counts the file in the trace folder,
// which keeps the folder within its bounds. A slot stays held until its trace is saved, so at most
// four traces ever wait, and while four wait a further call writes none, as it does whenever all
// slots are held. Thread safe.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "restserver/trace_folder.h"
#include "restserver/trace_slots.h"

namespace tarv::rest {

// One request trace, made by its call and not yet saved.
struct PendingTrace {
  int slot = 0;      // the trace slot the call claimed
  std::string name;  // the file's name in the program's folder
  std::vector<std::string> lines;
};

// Saves `trace` in `folder`, frees its slot in `slots` and counts the file in `bound` (none: no
// bound), which also keeps the file system's reserve free. Never fails: a trace that cannot be
// saved is left out, with no file behind; one left out for want of room removes a few of the
// oldest.
void SaveTrace(const std::filesystem::path& folder, const PendingTrace& trace, TraceSlots& slots,
               TraceFolder* bound);

class TraceWriter {
 public:
  // Saves traces in `folder`, through `slots`, within `bound` (none: no bound); all three must
  // outlive the writer.
  TraceWriter(std::filesystem::path folder, TraceSlots& slots, TraceFolder* bound);
  // Saves what was handed over, then ends its thread.
  ~TraceWriter();

  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Takes `trace` (whose slot the caller holds) for saving; returns at once.
  void Hand(PendingTrace trace);

  // Waits until every trace handed over so far is saved.
  void WaitSaved();

 private:
  void SaveHanded();  // the writer's thread

  const std::filesystem::path folder_;
  TraceSlots& slots_;
  TraceFolder* const bound_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PendingTrace> handed_;
  bool saving_ = false;  // a trace taken from handed_ is being saved
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tarv::rest
