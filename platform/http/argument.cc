/*
 * Classifies each incoming argument by kind while keeping its text as sent, and converts it on
 * demand to a text, 32-bit integer or double parameter value. Numbers are recognised and converted
 * by one strict parser, so a path segment is classed as a number exactly when its text would also
 * convert for a numeric parameter.
 */
#include "platform/http/argument.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace tarv::http {
namespace {

// Parses the whole of `text` as a decimal floating-point number (optional sign, digits, optional
// fraction and exponent); nothing else is accepted.
std::optional<double> ParseNumber(std::string_view text) {
  // from_chars does not take a leading '+', so one is dropped here; "+" alone is then empty and
  // fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Trailing characters ("12abc") fail the end check, an out-of-range value fails the error check,
  // and "inf" or "nan" fail the finiteness check.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool ToInteger(double value, ParamValue* out) {
  // 2.5 fails as not whole, 3e9 fails as above the 32-bit maximum, and "1e2" gives 100.
  if (value != std::trunc(value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  *out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

Argument Argument::FromPathSegment(std::string segment) {
  if (segment == "true" || segment == "false") return Argument(Kind::kBool, std::move(segment));
  if (segment == "null") return Argument(Kind::kNull, std::move(segment));
  if (ParseNumber(segment)) return Argument(Kind::kNumber, std::move(segment));
  return Argument(Kind::kText, std::move(segment));
}

Argument Argument::FromJson(const nlohmann::json& value) {
  if (value.is_null()) return Argument(Kind::kNull, "null");
  if (value.is_boolean()) return Argument(Kind::kBool, value.get<bool>() ? "true" : "false");
  if (value.is_number()) return Argument(Kind::kNumber, value.dump());
  if (value.is_string()) return Argument(Kind::kText, value.get<std::string>());
  return Argument(Kind::kJson, value.dump());
}

bool Argument::ConvertTo(ParamType type, ParamValue* out) const {
  if (type == ParamType::kText) {
    *out = kind_ == Kind::kNull ? std::string() : text_;
    return true;
  }
  std::optional<double> number;
  if (kind_ == Kind::kNull) {
    // A null reads as 0 for numeric parameters; booleans and JSON objects or arrays leave `number`
    // empty and fail.
    number = 0.0;
  } else if (kind_ == Kind::kNumber || kind_ == Kind::kText) {
    number = ParseNumber(text_);
  }
  if (!number) return false;
  if (type == ParamType::kInteger) return ToInteger(*number, out);
  *out = *number;
  return true;
}

}  // namespace tarv::http
