// What every REST call reaches outside itself: the program's folder (Conexion.ini and the trace
// files), the host's trace slots and the local clock.
#pragma once

#include <filesystem>

#include "restserver/trace_slots.h"
#include "restserver/wall_clock.h"

namespace tarv::rest {

struct CallEnvironment {
  std::filesystem::path program_folder;
  TraceSlots& trace_slots;
  const WallClock& clock;
};

}  // namespace tarv::rest
