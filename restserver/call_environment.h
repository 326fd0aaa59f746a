// What every REST call reaches outside itself: the program's folder (Conexion.ini and the trace
// files), the host's trace slots, the local clock, the open connections to the company database
// and to the ERP's users database that the calls share, the writer of the trace files and the
// throttle of the rows that callers refused for their key make.
#pragma once

#include <filesystem>

#include "restserver/attachment_pool.h"
#include "restserver/call/wall_clock.h"
#include "restserver/repeated_rows.h"
#include "restserver/trace_slots.h"
#include "restserver/trace_writer.h"

namespace tarv::rest {

struct CallEnvironment {
  std::filesystem::path program_folder;
  TraceSlots& trace_slots;
  const WallClock& clock;
  AttachmentPool& company_attachments;
  AttachmentPool& users_attachments;
  // Saves the traces off the calls' threads, within the trace folder's bounds; none: each call
  // saves its own trace, with no bound.
  TraceWriter* trace_writer = nullptr;
  // Keeps the rows of calls refused for their key (a wrong key, or a company without its `Key`
  // setting) to one per method and reason a minute; none: a row for every such call.
  RepeatedRows* refused_call_rows = nullptr;
};

}  // namespace tarv::rest
