#pragma once

namespace tarv::fb {

// Calendar values as Firebird stores them, without time zone.
struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const Date&) const = default;
};

struct Time {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int fraction = 0;  // ten-thousandths of a second, 0..9999
  bool operator==(const Time&) const = default;
};

struct Timestamp {
  Date date;
  Time time;
  bool operator==(const Timestamp&) const = default;
};

}  // namespace tarv::fb
