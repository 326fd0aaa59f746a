// The turns of this process's writers on a folio counter: one holder at a time per counter of a
// database, independent counters, a waiter that runs out of patience told the series is busy, and
// one in a request that waits through the server's stop until the stop's grace ends.
#include "restserver/writers/folio_turns.h"

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/firebird/error.h"
#include "platform/http/request_gate.h"
#include "platform/status/failure.h"
#include "restserver/call/server_stop.h"

namespace tarv::rest {
namespace {

using namespace std::chrono_literals;

TEST(FolioTurnsTest, ASecondWriterOfACounterWaitsForTheFirst) {
  FolioTurns turns;
  FolioTurns::Turn first = turns.Take("empresa.fdb", 1, 10s);
  EXPECT_TRUE(first.Holds("empresa.fdb", 1));
  std::future<FolioTurns::Turn> second =
      std::async(std::launch::async, [&] { return turns.Take("empresa.fdb", 1, 10s); });
  EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout);
  first.Release();
  EXPECT_FALSE(first.Holds("empresa.fdb", 1));
  EXPECT_TRUE(second.get().Holds("empresa.fdb", 1));
}

TEST(FolioTurnsTest, OtherCountersAndDatabasesDoNotWait) {
  FolioTurns turns;
  FolioTurns::Turn held = turns.Take("empresa.fdb", 1, 10s);
  EXPECT_TRUE(turns.Take("empresa.fdb", 2, 0ms).Holds("empresa.fdb", 2));
  EXPECT_TRUE(turns.Take("otra.fdb", 1, 0ms).Holds("otra.fdb", 1));
}

TEST(FolioTurnsTest, AWaiterOutOfPatienceIsToldTheSeriesIsBusyAndLeavesTheQueue) {
  FolioTurns turns;
  std::optional<FolioTurns::Turn> held(turns.Take("empresa.fdb", 1, 10s));
  try {
    turns.Take("empresa.fdb", 1, 50ms);
    FAIL() << "a turn was given while another writer held it";
  } catch (const fb::Error& error) {
    EXPECT_TRUE(error.status().IsBusy()) << error.what();
  }
  held.reset();  // ended with its object
  EXPECT_TRUE(turns.Take("empresa.fdb", 1, 0ms).Holds("empresa.fdb", 1)) << "the queue goes on";
}

TEST(FolioTurnsTest, AWriterWaitingInARequestWaitsThroughTheStopUntilItsGraceEnds) {
  FolioTurns turns;
  std::optional<FolioTurns::Turn> held(turns.Take("empresa.fdb", 1, 10s));
  http::RequestGate gate({.requests = 2, .writing_requests = 2, .writers = 4});
  http::StopGrace grace;
  std::atomic<bool> finishing{false};
  const auto waiter = [&] {
    return std::async(std::launch::async, [&] {
      http::ServedRequest served(gate, http::RequestGate::Kind::kWrites, grace, finishing);
      return turns.Take("empresa.fdb", 1, 60s);
    });
  };
  const auto await_idle_gate = [&] {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (gate.active() != 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    return gate.active();
  };
  ASSERT_TRUE(gate.Admit(http::RequestGate::Kind::kWrites));
  gate.Enter(http::RequestGate::Kind::kWrites);
  // While it waits for the turn, its place is free for others; until the stop's grace ends
  // nothing but the holder's end ends the wait.
  std::future<FolioTurns::Turn> first = waiter();
  EXPECT_EQ(await_idle_gate(), 0u);
  EXPECT_EQ(first.wait_for(300ms), std::future_status::timeout);
  held.reset();
  EXPECT_TRUE(first.get().Holds("empresa.fdb", 1)) << "the turn went to the waiter";
  EXPECT_EQ(gate.active(), 1u) << "with its place back";

  // Once the stop's grace has ended, a waiter leaves at once, without its turn, as work left for
  // the stop; the queue goes on.
  held.emplace(turns.Take("empresa.fdb", 1, 10s));
  std::future<FolioTurns::Turn> second = waiter();
  EXPECT_EQ(await_idle_gate(), 0u);
  const auto start = std::chrono::steady_clock::now();
  grace.End();
  try {
    second.get();
    FAIL() << "the turn was given while another writer held it";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.status().IsStopping()) << failure.what();
    EXPECT_EQ(failure.status().message(), kStoppedCallText);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(gate.active(), 1u);
  gate.Leave(http::RequestGate::Kind::kWrites);
  held.reset();
  EXPECT_TRUE(turns.Take("empresa.fdb", 1, 0ms).Holds("empresa.fdb", 1));
}

TEST(FolioTurnsTest, AMovedTurnIsHeldOnce) {
  FolioTurns turns;
  FolioTurns::Turn moved;
  {
    FolioTurns::Turn taken = turns.Take("empresa.fdb", 1, 10s);
    moved = std::move(taken);
  }
  EXPECT_TRUE(moved.Holds("empresa.fdb", 1));
  EXPECT_THROW(turns.Take("empresa.fdb", 1, 0ms), fb::Error);
  moved.Release();
  EXPECT_TRUE(turns.Take("empresa.fdb", 1, 0ms).Holds("empresa.fdb", 1));
}

}  // namespace
}  // namespace tarv::rest
