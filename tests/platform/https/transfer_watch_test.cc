#include "platform/https/transfer_watch.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <vector>

namespace tarv::https {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Verdict = TransferWatch::Verdict;

// One transfer told as the byte count at each check, `step` apart, and the verdict expected when the
// checks end (at the latest check, or at the first that aborts).
struct WatchCase {
  const char* name;
  milliseconds step;
  std::vector<long> bytes;  // running total at each check
  Verdict verdict;
  std::size_t checks;  // how many checks ran until the verdict
};

// Running totals that grow by `per_step` for `count` checks.
std::vector<long> Steady(long per_step, int count) {
  std::vector<long> totals;
  for (int i = 1; i <= count; ++i) totals.push_back(per_step * i);
  return totals;
}

class TransferWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(TransferWatchTest, GivesTheVerdictAtTheRightCheck) {
  const WatchCase& test = GetParam();
  const auto start = TransferWatch::Clock::time_point{} + seconds(1000);
  // A 10 s window with a minimum of 100 bytes a second: 1,000 bytes per window.
  TransferWatch watch(seconds(10), seconds(10), 100, std::stop_token{}, start);
  std::size_t checks = 0;
  for (const long total : test.bytes) {
    ++checks;
    if (watch.Check(total, start + test.step * static_cast<int>(checks)) != Verdict::kGoOn) break;
  }
  EXPECT_EQ(watch.verdict(), test.verdict);
  EXPECT_EQ(checks, test.checks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferWatchTest,
    testing::Values(
        // 200 bytes a second for a minute: twice the minimum.
        WatchCase{"SteadyAboveTheMinimum", milliseconds(500), Steady(100, 120), Verdict::kGoOn, 120},
        // 50 bytes a second: cut once the first byte is a window old.
        WatchCase{"SteadyBelowTheMinimum", milliseconds(500), Steady(25, 120), Verdict::kTooSlow, 21},
        // A byte every 2 s is never silent for the window, and far too slow.
        WatchCase{"Trickle", milliseconds(2000), Steady(1, 30), Verdict::kTooSlow, 6},
        // Nothing moves for a long connect, then 200 bytes a second: the rate counts from the first byte.
        WatchCase{"SlowConnectThenSteady", milliseconds(1000),
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400},
                  Verdict::kGoOn, 21},
        // Fast at first, then nothing: silent after the window.
        WatchCase{"FastThenSilent", milliseconds(1000),
                  {5000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000},
                  Verdict::kSilent, 12},
        // A burst, then a slow tail: cut when the burst has left the window.
        WatchCase{"BurstThenSlowTail", milliseconds(1000),
                  {20000, 20010, 20020, 20030, 20040, 20050, 20060, 20070, 20080, 20090, 20100, 20110, 20120},
                  Verdict::kTooSlow, 11}),
    [](const testing::TestParamInfo<WatchCase>& param) { return param.param.name; });

TEST(TransferWatchStopTest, AStopRequestEndsTheTransferAtTheNextCheck) {
  std::stop_source stop;
  const auto start = TransferWatch::Clock::now();
  TransferWatch watch(seconds(10), seconds(10), 100, stop.get_token(), start);
  EXPECT_EQ(watch.Check(500, start + seconds(1)), Verdict::kGoOn);
  stop.request_stop();
  EXPECT_EQ(watch.Check(5000, start + seconds(2)), Verdict::kStopped);
  EXPECT_EQ(watch.Reason(), "");
}

TEST(TransferWatchReasonTest, NamesTheRuleThatEndedTheTransfer) {
  const auto start = TransferWatch::Clock::now();
  TransferWatch silent(seconds(60), seconds(60), 1024, std::stop_token{}, start);
  silent.Check(100, start + seconds(1));
  EXPECT_EQ(silent.Check(100, start + seconds(61)), Verdict::kSilent);
  EXPECT_EQ(silent.Reason(), "sin datos durante 60 s");
  TransferWatch slow(seconds(60), seconds(60), 1024, std::stop_token{}, start);
  for (int second = 1; second <= 61; ++second) slow.Check(second, start + seconds(second));
  EXPECT_EQ(slow.verdict(), Verdict::kTooSlow);
  EXPECT_EQ(slow.Reason(), "menos de 61440 bytes en 60 s");
}

}  // namespace
}  // namespace tarv::https
