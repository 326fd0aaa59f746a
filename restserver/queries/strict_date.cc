/*
 * Parses dd/mm/yyyy text into an fb::Date, checking the layout, the digits and the real length of
 * the month.
 */
#include "restserver/queries/strict_date.h"

namespace tarv::rest::queries {
namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Callers must keep month in 1..12, since kDays is indexed by month - 1.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The number written by the `count` digits of `text` from `from`; -1 when one is not a digit.
int Digits(std::string_view text, size_t from, size_t count) {
  int number = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

}  // namespace

std::optional<fb::Date> ReadStrictDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return std::nullopt;
  const int day = Digits(text, 0, 2), month = Digits(text, 3, 2), year = Digits(text, 6, 4);
  // A non-digit makes Digits give -1, which is refused here. For example, "29/02/2023" passes this
  // line but fails the next, since February 2023 has 28 days.
  if (day < 1 || month < 1 || month > 12 || year < 1) return std::nullopt;
  if (day > DaysInMonth(year, month)) return std::nullopt;
  return fb::Date{year, month, day};
}

}  // namespace tarv::rest::queries
