/*
 * Tests for Argument in two parts. The first checks which kind a raw path segment is given when it
 * is parsed. The second checks how ConvertTo turns an argument into a value of each parameter
 * type, and when it refuses.
 */
#include "platform/http/argument.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarv::http {
namespace {

// Pairs one raw path segment with the kind FromPathSegment is expected to give it.
struct SegmentCase {
  const char* segment;
  Argument::Kind kind;
};

TEST(ArgumentTest, PathSegmentKinds) {
  // A segment counts as a number even with leading zeros, as in "00123". "TRUE", "inf", "0x10",
  // "12abc" and the empty segment all stay text, so only the lowercase literals and plain decimal
  // notation are recognised.
  const SegmentCase cases[] = {
      {"true", Argument::Kind::kBool},     {"false", Argument::Kind::kBool},
      {"null", Argument::Kind::kNull},     {"00123", Argument::Kind::kNumber},
      {"-4.5e2", Argument::Kind::kNumber}, {"12abc", Argument::Kind::kText},
      {"", Argument::Kind::kText},         {"TRUE", Argument::Kind::kText},
      {"inf", Argument::Kind::kText},      {"0x10", Argument::Kind::kText},
  };
  for (const SegmentCase& c : cases) {
    EXPECT_EQ(Argument::FromPathSegment(c.segment).kind(), c.kind) << c.segment;
  }
}

// An empty `expected` means ConvertTo must return false for this argument and type.
struct ConversionCase {
  Argument argument;
  ParamType type;
  std::optional<ParamValue> expected;
};

TEST(ArgumentTest, ConversionToParameterTypes) {
  using nlohmann::json;
  // Conversion must not round, truncate or wrap. "2.5" is refused as an integer, and "2147483648"
  // is one past the int32 maximum, so it is refused too. null gives "" as text and 0 as an
  // integer. A JSON string holding digits, such as "42", converts to an integer.
  const ConversionCase cases[] = {
      // A text parameter keeps the argument as it was sent.
      {Argument::FromPathSegment("00123"), ParamType::kText, ParamValue("00123")},
      {Argument::FromPathSegment("true"), ParamType::kText, ParamValue("true")},
      {Argument::FromPathSegment("null"), ParamType::kText, ParamValue("")},
      {Argument::FromJson(json::parse("[1,\"a\"]")), ParamType::kText, ParamValue("[1,\"a\"]")},
      // Numeric parameters take the numeric value.
      {Argument::FromPathSegment("00123"), ParamType::kInteger, ParamValue(int32_t{123})},
      {Argument::FromJson(json(-7)), ParamType::kInteger, ParamValue(int32_t{-7})},
      {Argument::FromJson(json("42")), ParamType::kInteger, ParamValue(int32_t{42})},
      {Argument::FromPathSegment("null"), ParamType::kInteger, ParamValue(int32_t{0})},
      {Argument::FromPathSegment("2.5"), ParamType::kInteger, std::nullopt},
      {Argument::FromPathSegment("2147483648"), ParamType::kInteger, std::nullopt},
      {Argument::FromPathSegment("abc"), ParamType::kInteger, std::nullopt},
      {Argument::FromPathSegment("true"), ParamType::kInteger, std::nullopt},
      {Argument::FromPathSegment("2.5"), ParamType::kFloat, ParamValue(2.5)},
      {Argument::FromJson(json(3)), ParamType::kFloat, ParamValue(3.0)},
      {Argument::FromJson(json::parse("{}")), ParamType::kFloat, std::nullopt},
  };
  for (const ConversionCase& c : cases) {
    ParamValue value;
    // `value` is read only when the conversion succeeded, so whatever a failed call leaves in it
    // never reaches the comparison.
    bool converted = c.argument.ConvertTo(c.type, &value);
    EXPECT_EQ(converted ? std::optional<ParamValue>(value) : std::nullopt, c.expected)
        << c.argument.text();
  }
}

}  // namespace
}  // namespace tarv::http
