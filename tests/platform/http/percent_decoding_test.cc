/*
 * Checks percent decoding of plain text, the splitting of a path into decoded segments, and the
 * parsing of URL-encoded form fields.
 */
#include "platform/http/percent_decoding.h"

#include <gtest/gtest.h>

namespace tarv::http {
namespace {

TEST(PercentDecodingTest, EscapesAndMalformedText) {
  // In plain decoding '+' stays a plus; only form fields turn it into a blank.
  EXPECT_EQ(PercentDecode("a%20b%2Fc+d").text, "a b/c+d");
  EXPECT_TRUE(PercentDecode("%C3%B1").well_formed);
  EXPECT_EQ(PercentDecode("%C3%B1").text, "\xC3\xB1");
  // "%-" and a trailing "%4" are not valid escapes, so the text comes back exactly as sent,
  // flagged not well formed.
  DecodedText malformed = PercentDecode("50%-%4");
  EXPECT_FALSE(malformed.well_formed);
  EXPECT_EQ(malformed.text, "50%-%4");
}

TEST(PercentDecodingTest, PathSegmentsKeepEncodedSlashes) {
  // "%2F" is decoded only after the split, so it stays inside its segment. A trailing slash yields
  // an empty last segment.
  EXPECT_EQ(DecodePathSegments("/qorin/tarv/a%2Fb/"),
            (std::vector<std::string>{"qorin", "tarv", "a/b", ""}));
  EXPECT_TRUE(DecodePathSegments("/").empty());
}

TEST(PercentDecodingTest, FormFields) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // Empty pairs between "&&" are dropped, and a field with no '=' gets an empty value.
  EXPECT_EQ(DecodeFormFields("a=1&b=x+y%2B&&c&d="),
            (Fields{{"a", "1"}, {"b", "x y+"}, {"c", ""}, {"d", ""}}));
  EXPECT_TRUE(DecodeFormFields("").empty());
}

}  // namespace
}  // namespace tarv::http
