// The local date and time that names the REST server's log files, behind an interface so that
// tests can fix it.
#pragma once

namespace tarv::rest {

struct LocalTime {
  int year = 0;   // e.g. 2024
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;  // 0..999
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual LocalTime Now() const = 0;
};

// The system clock in the local time zone.
class SystemWallClock : public WallClock {
 public:
  LocalTime Now() const override;
};

}  // namespace tarv::rest
