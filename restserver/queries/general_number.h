// Numbers written the way the stock and discount replies show them.
#pragma once

#include <string>

namespace tarv::rest::queries {

// `value` in the shortest general decimal form with at most 15 significant digits: "." as decimal
// separator, no trailing zeros, "0" for zero (12.5 gives "12.5", 3 gives "3"). Very large or very
// small magnitudes come out with an exponent ("1e+20"). Never depends on the process locale.
std::string GeneralNumber(double value);

}  // namespace tarv::rest::queries
