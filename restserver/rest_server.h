// The REST server of APITarvQorin as the program starts it: the host of "/qorin/tarv/" with the
// server class Metodo, the shared trace slots, the writer of the trace files and their folder, the
// clock of its log files, the pools of open connections to the company and users databases and the
// throttle of the rows of calls refused for their key.
#pragma once

#include "platform/http/monotonic_clock.h"
#include "restserver/attachment_pool.h"
#include "restserver/call/wall_clock.h"
#include "restserver/call_environment.h"
#include "restserver/repeated_rows.h"
#include "restserver/rest_host.h"
#include "restserver/trace_folder.h"
#include "restserver/trace_slots.h"
#include "restserver/trace_writer.h"

namespace tarv::rest {

class RestServer {
 public:
  // With the system clock.
  explicit RestServer(RestHost::Options options);
  // With another clock, which must outlive the server.
  RestServer(RestHost::Options options, const WallClock& clock);

  // RestHost::Start: reads puerto.txt, writes the start log, starts listening.
  RestHost::StartResult Start() { return host_.Start(); }
  void BeginStop() { host_.BeginStop(); }
  bool Stop() { return host_.Stop(); }
  bool listening() const { return host_.listening(); }
  const std::string& start_problem() const { return host_.start_problem(); }
  int port() const { return host_.port(); }

  // The request-trace slots shared by the calls.
  TraceSlots& trace_slots() { return trace_slots_; }

  // Waits until the trace of every call answered so far is saved.
  void WaitTracesSaved() { trace_writer_.WaitSaved(); }

  // The calls' connections to the company database.
  const AttachmentPool& company_attachments() const { return company_attachments_; }

 private:
  SystemWallClock system_clock_;
  TraceSlots trace_slots_;
  TraceFolder trace_folder_;
  TraceWriter trace_writer_;
  http::SteadyClock steady_clock_;
  RepeatedRows refused_call_rows_{steady_clock_};
  AttachmentPool company_attachments_;
  AttachmentPool users_attachments_;
  CallEnvironment environment_;
  RestHost host_;
};

}  // namespace tarv::rest
