#ifndef TARV_RESTSERVER_WRITERS_VALUE_FORMATS_H_
#define TARV_RESTSERVER_WRITERS_VALUE_FORMATS_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/firebird/date_time.h"

// Numbers and dates sent as text by the platform, read with fixed formats that
// never depend on the process locale: "." is the decimal separator and dates
// are "dd/mm/yyyy".
namespace tarv::rest {

// A decimal number: an optional sign, digits with an optional "." and
// fraction, and an optional exponent ("1500", "-2.5", ".5", "1e3"). Anything
// else, "nan" and "inf" included, gives no value.
std::optional<double> ParseDecimal(std::string_view text);

// A calendar date "d/m/yyyy" (one or two digits for day and month). An
// impossible date such as 31/02/2026 gives no value.
std::optional<fb::Date> ParseDate(std::string_view text);

// A date as ParseDate() reads it, optionally followed by a blank and a time
// "h:nn" or "h:nn:ss" (24-hour clock).
std::optional<fb::Timestamp> ParseDateTime(std::string_view text);

// The failure texts of the two conversions, worded like the platform's own:
// "'abc' is not a valid floating point value" and
// "'abc' is not a valid date and time".
std::string NotANumberMessage(std::string_view text);
std::string NotADateTimeMessage(std::string_view text);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_VALUE_FORMATS_H_
