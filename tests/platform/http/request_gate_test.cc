// The gate's bounds on the requests at work, each at its limit and one past, and the place a
// waiting writer has a claim on.
#include "platform/http/request_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarv::http {
namespace {

using Kind = RequestGate::Kind;

// Whether a writer comes to wait in Enter within five seconds.
bool AWriterWaits(const RequestGate& gate) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (gate.waiting_writers() != 1) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(RequestGateTest, EachBoundAdmitsUpToItsLimitAndRefusesOnePast) {
  RequestGate gate({.requests = 3, .writing_requests = 2, .writers = 4});
  // Writers admitted take no place until they enter.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(gate.Admit(Kind::kWrites)) << i;
  EXPECT_FALSE(gate.Admit(Kind::kWrites));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(gate.Admit(Kind::kReads)) << i;
  EXPECT_FALSE(gate.Admit(Kind::kReads));
  EXPECT_EQ(gate.active(), 3u);
  for (int i = 0; i < 3; ++i) gate.Leave(Kind::kReads);

  // Two writers at work fill the writing places; a third waits, and reads keep their room.
  gate.Enter(Kind::kWrites);
  gate.Enter(Kind::kWrites);
  std::thread third([&] { gate.Enter(Kind::kWrites); });
  ASSERT_TRUE(AWriterWaits(gate));
  EXPECT_TRUE(gate.Admit(Kind::kReads));
  EXPECT_FALSE(gate.Admit(Kind::kReads));
  EXPECT_EQ(gate.active(), 3u);
  gate.Leave(Kind::kReads);
  EXPECT_EQ(gate.waiting_writers(), 1u);  // the writing places are still full

  gate.Leave(Kind::kWrites);
  third.join();
  EXPECT_EQ(gate.waiting_writers(), 0u);
  EXPECT_EQ(gate.active(), 2u);
  // A writer that left made room for one more admission.
  EXPECT_TRUE(gate.Admit(Kind::kWrites));
  EXPECT_FALSE(gate.Admit(Kind::kWrites));
}

// A place freed while a writer waits for one is the writer's: a request that reads and comes in
// before the writer has taken it is refused, whether or not the writer has woken yet.
TEST(RequestGateTest, APlaceFreedWhileAWriterWaitsIsTheWriters) {
  RequestGate gate({.requests = 1, .writing_requests = 1, .writers = 2});
  ASSERT_TRUE(gate.Admit(Kind::kReads));
  ASSERT_TRUE(gate.Admit(Kind::kWrites));
  std::thread writer([&] { gate.Enter(Kind::kWrites); });
  ASSERT_TRUE(AWriterWaits(gate));

  gate.Leave(Kind::kReads);
  const bool reader_admitted = gate.Admit(Kind::kReads);
  if (reader_admitted) gate.Leave(Kind::kReads);  // so that the writer can go on
  EXPECT_FALSE(reader_admitted);
  writer.join();
  EXPECT_EQ(gate.active(), 1u);
  EXPECT_FALSE(gate.Admit(Kind::kReads));
  gate.Leave(Kind::kWrites);
  EXPECT_TRUE(gate.Admit(Kind::kReads));
}

// A writer waiting for another request gives its place back and takes one again.
TEST(RequestGateTest, AWriterSteppingAwayLeavesItsPlaceAndTakesOneAgain) {
  RequestGate gate({.requests = 1, .writing_requests = 1, .writers = 1});
  ASSERT_TRUE(gate.Admit(Kind::kWrites));
  gate.Enter(Kind::kWrites);
  EXPECT_FALSE(gate.Admit(Kind::kReads));
  gate.StepAway(Kind::kWrites);
  EXPECT_EQ(gate.active(), 0u);
  ASSERT_TRUE(gate.Admit(Kind::kReads));
  EXPECT_FALSE(gate.Admit(Kind::kWrites));  // still counted among the writers
  std::thread back([&] { gate.Enter(Kind::kWrites); });
  ASSERT_TRUE(AWriterWaits(gate));
  gate.Leave(Kind::kReads);
  back.join();
  EXPECT_EQ(gate.active(), 1u);
  gate.Leave(Kind::kWrites);
  EXPECT_EQ(gate.active(), 0u);
}

}  // namespace
}  // namespace tarv::http
