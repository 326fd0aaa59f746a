/*
 * Formats doubles independently of the locale through to_chars with 15 significant digits, mapping
 * zero, negative zero and conversion failures to "0".
 */
#include "restserver/queries/general_number.h"

#include <charconv>

namespace tarv::rest::queries {

std::string GeneralNumber(double value) {
  if (value == 0) return "0";  // also for -0
  char text[64];
  auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
  if (error != std::errc()) return "0";
  return std::string(text, end);
}

}  // namespace tarv::rest::queries
