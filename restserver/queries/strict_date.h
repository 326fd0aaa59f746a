// Reading the dates the platform sends as text.
#pragma once

#include <optional>
#include <string_view>

#include "platform/firebird/date_time.h"

namespace tarv::rest::queries {

// The date written in `text` as exactly "dd/mm/yyyy" (two-digit day and month, four-digit year,
// "/" between them, nothing else), when it names a day of the calendar (years 1 to 9999, leap
// years counted); nothing otherwise. So "31/02/2024", "1/2/2024" and "01/02/24" are refused.
std::optional<fb::Date> ReadStrictDate(std::string_view text);

}  // namespace tarv::rest::queries
