#include "platform/http/nesting_limits.h"

#include <gtest/gtest.h>

namespace tarv::http {
namespace {

TEST(NestingLimitsTest, JsonCountsArraysAndObjectsOutsideStrings) {
  constexpr size_t kAnyCount = 1000;
  const struct {
    const char* text;
    size_t depth;  // the deepest nesting in the text
  } cases[] = {
      {"", 0},
      {"\"[[[\"", 0},
      {"[]", 1},
      {"{\"a\":[1,{\"b\":[]}]}", 4},
      {"[\"\\\"[\", [[]]]", 3},  // an escaped quote does not end the string
      {"[[]][[]]", 2},           // depth, not count
      {"]]]][[", 2},             // stray closers do not lower below zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckJsonBounds(c.text, c.depth, kAnyCount), JsonBound::kWithin) << c.text;
    if (c.depth > 0) {
      EXPECT_EQ(CheckJsonBounds(c.text, c.depth - 1, kAnyCount), JsonBound::kTooDeep) << c.text;
    }
  }
}

TEST(NestingLimitsTest, JsonCountsValuesOutsideStrings) {
  const struct {
    const char* text;
    size_t values;  // the count the check takes: one plus the commas and opening brackets
  } cases[] = {
      {"1", 1},
      {"\"a,b,[c]\"", 1},                  // commas and brackets inside a string do not count
      {"[]", 2},                           // never less than the values: here one
      {"[1,2,3]", 4},                      // three elements and their array
      {"{\"a\":1,\"b\":[true,null]}", 5},  // two members, an array of two, the object
      {"{\"_parameters\":[[],[],[]]}", 8},
      {"[\"\\\",\",1]", 3},  // an escaped quote does not end the string
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckJsonBounds(c.text, kMaxNesting, c.values), JsonBound::kWithin) << c.text;
    if (c.values > 1) {
      EXPECT_EQ(CheckJsonBounds(c.text, kMaxNesting, c.values - 1), JsonBound::kTooManyValues)
          << c.text;
    }
  }
}

TEST(NestingLimitsTest, XmlCountsElementsOnly) {
  const struct {
    const char* text;
    size_t depth;
  } cases[] = {
      {"plain text", 0},
      {"<a/>", 0},
      {"<a></a>", 1},
      {"<?xml version=\"1.0\"?><a><b><c/></b></a>", 2},
      {"<a x=\"<b>\" y='>'><b></b></a>", 2},
      {"<a><!-- <b><c> --><![CDATA[<b><c>]]></a>", 1},
      {"<!DOCTYPE a><a><b></b><b></b></a>", 2},
      {"<a><b>", 2},  // unclosed: still counted
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(XmlNestingWithin(c.text, c.depth)) << c.text;
    if (c.depth > 0) {
      EXPECT_FALSE(XmlNestingWithin(c.text, c.depth - 1)) << c.text;
    }
  }
}

}  // namespace
}  // namespace tarv::http
