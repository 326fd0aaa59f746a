#include "platform/http/nesting_limits.h"

#include <gtest/gtest.h>

namespace tarv::http {
namespace {

TEST(NestingLimitsTest, JsonCountsArraysAndObjectsOutsideStrings) {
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
    EXPECT_TRUE(JsonNestingWithin(c.text, c.depth)) << c.text;
    if (c.depth > 0) {
      EXPECT_FALSE(JsonNestingWithin(c.text, c.depth - 1)) << c.text;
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
