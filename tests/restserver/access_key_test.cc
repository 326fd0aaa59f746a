/*
 * Tests the access-key comparison, the trimming of configuration values, and the trace slots.
 * KeysMatch trims both keys, then compares them exactly and case-sensitively. TrimValue strips
 * characters up to and including blank from both ends. TraceSlots hands out four numbered slots,
 * lowest free first.
 */
#include "restserver/access_key.h"

#include <gtest/gtest.h>

#include "restserver/call/text_rules.h"
#include "restserver/trace_slots.h"

namespace tarv::rest {
namespace {

TEST(AccessKeyTest, TrimmedExactComparison) {
  struct {
    const char* sent;
    const char* stored;
    bool match;
  } cases[] = {
      {"abc123", "abc123", true},   {"  abc123 ", "abc123", true}, {"abc123", "\tabc123\r\n", true},
      {"ABC123", "abc123", false},  {"abc12", "abc123", false},    {"abc1234", "abc123", false},
      {"a bc123", "abc123", false}, {"", "abc123", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeysMatch(c.sent, c.stored), c.match) << "[" << c.sent << "] [" << c.stored << "]";
  }
}

TEST(AccessKeyTest, TrimRemovesEveryCharacterUpToBlank) {
  EXPECT_EQ(TrimValue(std::string("\x01\x1F \tclave ñ\x20\x00", 13)), "clave ñ");
  EXPECT_EQ(TrimValue(" \t\r\n"), "");
}

TEST(TraceSlotsTest, FourSlotsClaimedInOrderAndReleased) {
  TraceSlots slots;
  EXPECT_EQ(slots.Claim(), 1);
  EXPECT_EQ(slots.Claim(), 2);
  EXPECT_EQ(slots.Claim(), 3);
  EXPECT_EQ(slots.Claim(), 4);
  // With all four slots held, Claim returns 0 instead of a number, and releasing slot 2 makes it
  // the only one free again.
  EXPECT_EQ(slots.Claim(), 0);
  slots.Release(2);
  EXPECT_EQ(slots.Claim(), 2);
  EXPECT_EQ(slots.Claim(), 0);
}

}  // namespace
}  // namespace tarv::rest
