// One argument of a server-method call, as it arrived, and its conversion to a parameter's type.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace tarv::http {

enum class ParamType { kText, kInteger, kFloat };

// A parameter's value: text, 32-bit integer or 64-bit floating point, per its ParamType.
using ParamValue = std::variant<std::string, int32_t, double>;

class Argument {
 public:
  enum class Kind { kNull, kBool, kNumber, kText, kJson };

  // A URL path segment (already decoded): "true"/"false" a truth value, "null" a null, a decimal
  // number a number, anything else text. The segment's text is kept as sent ("00123").
  static Argument FromPathSegment(std::string segment);
  // One JSON value of the request body; objects and arrays keep their JSON text.
  static Argument FromJson(const nlohmann::json& value);

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }

  // Sets `out` to the value for a parameter of `type`; false when the argument cannot take it.
  // Text parameters take the argument's text as sent (a null gives the empty text); integer and
  // floating-point parameters take its numeric value (a null gives 0); an integer needs a whole
  // number within 32 bits.
  bool ConvertTo(ParamType type, ParamValue* out) const;

 private:
  Argument(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

}  // namespace tarv::http
