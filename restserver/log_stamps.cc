/*
 * Formats a local time into the stamps of log file names; the trace stamp extends the start stamp
 * with seconds and milliseconds.
 */
#include "restserver/log_stamps.h"

#include <cstdio>

namespace tarv::rest {

std::string StartLogStamp(const LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "Fecha_%02d_%02d_%02d_Hora_%02d_%02d", time.day, time.month,
                time.year % 100, time.hour, time.minute);
  return text;
}

std::string TraceStamp(const LocalTime& time) {
  char text[32];
  // %02d pads to two digits only: millisecond 8 gives 08, and 123 stays 123.
  std::snprintf(text, sizeof text, "_%02d_%02d", time.second, time.millisecond);
  return StartLogStamp(time) + text;
}

}  // namespace tarv::rest
