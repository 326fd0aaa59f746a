/*
 * Reads decimals, dates and date-times from text by hand, so the results never depend on the
 * process locale. The helpers ReadNumber, Expect and ReadDate each move a shared `pos` cursor
 * forward, and each public parser then requires that the cursor reached the end of the text. Dates
 * are checked against the month's length, leap years included. Two formatters build the failure
 * texts.
 */
#include "restserver/writers/value_formats.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tarv::rest {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1..max_digits digits at `pos`; advances `pos`. Gives no value when none.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos, std::size_t max_digits) {
  const std::size_t start = pos;
  int value = 0;
  // The max_digits bound stops the read early: "123/4/2026" with a limit of 2 gives a day of 12
  // and leaves '3', which Expect('/') then refuses.
  while (pos < text.size() && IsDigit(text[pos]) && pos - start < max_digits) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // kDays is indexed by month - 1, so month must be 1 to 12; in ReadDate the range tests come
  // first in the same || chain, so 13 never reaches here.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads "d/m/yyyy" at `pos`.
std::optional<fb::Date> ReadDate(std::string_view text, std::size_t& pos) {
  const auto day = ReadNumber(text, pos, 2);
  if (!day || !Expect(text, pos, '/')) return std::nullopt;
  const auto month = ReadNumber(text, pos, 2);
  if (!month || !Expect(text, pos, '/')) return std::nullopt;
  const std::size_t year_start = pos;
  const auto year = ReadNumber(text, pos, 4);
  // The year needs exactly four digits, so "1/1/26" is refused; a fifth digit is left unread here
  // for the caller's end-of-text check.
  if (!year || pos - year_start != 4) return std::nullopt;
  // 29/02/2025 is refused because 29 > 28, while 29/02/2024 passes.
  if (*month < 1 || *month > 12 || *year < 1 || *day < 1 || *day > DaysInMonth(*year, *month))
    return std::nullopt;
  return fb::Date{*year, *month, *day};
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  // Check the shape first: from_chars alone would take "inf" and "nan".
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t mantissa = pos;
  std::size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  }
  // The count covers both integer and fraction digits, so "." and "-" alone are refused while ".5"
  // and "5." pass.
  if (digits == 0) return std::nullopt;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t exponent = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    // An exponent mark with no digits after it, as in "1e" or "1e+", is refused.
    if (pos == exponent) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;

  double value = 0;
  const char* first = text.data() + mantissa;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // A value outside double's range, such as "1e999", is refused here.
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  // text[0] exists here, because at least one digit was read.
  return text[0] == '-' ? -value : value;
}

std::optional<fb::Date> ParseDate(std::string_view text) {
  std::size_t pos = 0;
  const auto date = ReadDate(text, pos);
  if (!date || pos != text.size()) return std::nullopt;
  return date;
}

std::optional<fb::Timestamp> ParseDateTime(std::string_view text) {
  std::size_t pos = 0;
  const auto date = ReadDate(text, pos);
  if (!date) return std::nullopt;
  fb::Timestamp result{*date, {}};
  // A date alone gives the value-initialized time.
  if (pos == text.size()) return result;
  if (!Expect(text, pos, ' ')) return std::nullopt;
  // The hour takes one or two digits, but minutes and seconds need exactly two: "9:05" passes and
  // "9:5" does not.
  const auto hour = ReadNumber(text, pos, 2);
  if (!hour || !Expect(text, pos, ':')) return std::nullopt;
  const std::size_t minute_start = pos;
  const auto minute = ReadNumber(text, pos, 2);
  if (!minute || pos - minute_start != 2) return std::nullopt;
  int second = 0;
  if (pos < text.size()) {
    if (!Expect(text, pos, ':')) return std::nullopt;
    const std::size_t second_start = pos;
    const auto read = ReadNumber(text, pos, 2);
    if (!read || pos - second_start != 2) return std::nullopt;
    second = *read;
  }
  // Ranges are checked only after the whole text is read, so "24:00" and "10:60" are refused.
  if (pos != text.size() || *hour > 23 || *minute > 59 || second > 59) return std::nullopt;
  result.time = fb::Time{*hour, *minute, second, 0};
  return result;
}

std::string NotANumberMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid floating point value";
}

std::string NotADateTimeMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid date and time";
}

}  // namespace tarv::rest
