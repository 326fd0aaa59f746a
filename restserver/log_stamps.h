// The stamps in the names of the REST server's log files.
#pragma once

#include <string>

#include "restserver/call/wall_clock.h"

namespace tarv::rest {

// "Fecha_dd_mm_yy_Hora_hh_nn": the start log's stamp.
std::string StartLogStamp(const LocalTime& time);

// "Fecha_dd_mm_yy_Hora_hh_nn_ss_ZZ": a request trace's stamp; ZZ is the millisecond with at least
// two digits ("08", "123").
std::string TraceStamp(const LocalTime& time);

}  // namespace tarv::rest
