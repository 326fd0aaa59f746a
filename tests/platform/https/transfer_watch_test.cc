#include "platform/https/transfer_watch.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stop_token>
#include <vector>

namespace tarv::https {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Verdict = TransferWatch::Verdict;

using Phase = TransferWatch::Phase;

// One check: the transfer's running byte total and its phase.
struct Step {
  long bytes;
  Phase phase;
};

// One transfer told as a step at each check, `step` apart, and the verdict expected when the checks
// end (at the latest check, or at the first that aborts).
struct WatchCase {
  const char* name;
  milliseconds step;
  std::vector<Step> steps;
  Verdict verdict;
  std::size_t checks;  // how many checks ran until the verdict
};

// `count` steps in `phase` whose totals grow from `from` by `per_step` each.
std::vector<Step> Steady(long per_step, int count, Phase phase = Phase::kSending, long from = 0) {
  std::vector<Step> steps;
  for (int i = 1; i <= count; ++i) steps.push_back({from + per_step * i, phase});
  return steps;
}

// The steps of `parts` one after the other.
std::vector<Step> Then(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

class TransferWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(TransferWatchTest, GivesTheVerdictAtTheRightCheck) {
  const WatchCase& test = GetParam();
  const auto start = TransferWatch::Clock::time_point{} + seconds(1000);
  // 10 s of silence, and a 10 s window with a minimum of 100 bytes a second: 1,000 bytes per
  // window.
  TransferWatch watch(seconds(10), seconds(10), 100, std::stop_token{}, start);
  std::size_t checks = 0;
  for (const Step& step : test.steps) {
    ++checks;
    if (watch.Check(step.bytes, step.phase, start + test.step * static_cast<int>(checks)) !=
        Verdict::kGoOn)
      break;
  }
  EXPECT_EQ(watch.verdict(), test.verdict);
  EXPECT_EQ(checks, test.checks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferWatchTest,
    testing::Values(
        // 200 bytes a second for a minute: twice the minimum.
        WatchCase{"SteadyAboveTheMinimum", milliseconds(500), Steady(100, 120), Verdict::kGoOn,
                  120},
        // 50 bytes a second: cut once the request has been going out for a window.
        WatchCase{"SteadyBelowTheMinimum", milliseconds(500), Steady(25, 120), Verdict::kTooSlow,
                  21},
        // A reply byte every 2 s is never silent for the window, and far too slow.
        WatchCase{"Trickle", milliseconds(2000), Steady(1, 30, Phase::kReceiving),
                  Verdict::kTooSlow, 6},
        // Nothing moves for a long connect, then 200 bytes a second: the rate counts from the
        // request's first byte.
        WatchCase{"SlowConnectThenSteady", milliseconds(1000),
                  Then({Steady(0, 9, Phase::kConnecting), Steady(200, 12, Phase::kSending)}),
                  Verdict::kGoOn, 21},
        // Fast at first, then nothing: silent after the window.
        WatchCase{"FastThenSilent", milliseconds(1000),
                  Then({Steady(5000, 2), Steady(0, 11, Phase::kSending, 10000)}), Verdict::kSilent,
                  12},
        // A burst, then a slow tail: cut when the burst has left the window.
        WatchCase{"BurstThenSlowTail", milliseconds(1000),
                  Then({Steady(20000, 1), Steady(10, 12, Phase::kSending, 20000)}),
                  Verdict::kTooSlow, 11},
        // The handshake and a small request, then the server thinks for 9 s, sends its headers,
        // thinks 8 s more and sends its body: no phase moves too little for a window, and no
        // silence is that long.
        WatchCase{"ServerThinksBeforeItsHeadersAndAgainBeforeItsBody", milliseconds(1000),
                  Then({{{3000, Phase::kConnecting}, {3200, Phase::kSending}},
                        Steady(0, 9, Phase::kWaiting, 3200),
                        {{3400, Phase::kReceiving}},
                        Steady(0, 8, Phase::kReceiving, 3400),
                        {{3500, Phase::kReceiving}}}),
                  Verdict::kGoOn, 21},
        // A server that has the request and stays silent past the limit.
        WatchCase{"ServerSilentPastTheLimit", milliseconds(1000),
                  Then({{{3000, Phase::kConnecting}, {3200, Phase::kSending}},
                        Steady(0, 12, Phase::kWaiting, 3200)}),
                  Verdict::kSilent, 12}),
    [](const testing::TestParamInfo<WatchCase>& param) { return param.param.name; });

TEST(TransferWatchStopTest, AStopRequestEndsTheTransferAtTheNextCheck) {
  std::stop_source stop;
  const auto start = TransferWatch::Clock::now();
  TransferWatch watch(seconds(10), seconds(10), 100, stop.get_token(), start);
  EXPECT_EQ(watch.Check(500, Phase::kSending, start + seconds(1)), Verdict::kGoOn);
  stop.request_stop();
  EXPECT_EQ(watch.Check(5000, Phase::kSending, start + seconds(2)), Verdict::kStopped);
  EXPECT_EQ(watch.Reason(), "");
}

TEST(TransferWatchReasonTest, NamesTheRuleThatEndedTheTransfer) {
  const auto start = TransferWatch::Clock::now();
  TransferWatch silent(seconds(60), seconds(60), 1024, std::stop_token{}, start);
  silent.Check(100, Phase::kWaiting, start + seconds(1));
  EXPECT_EQ(silent.Check(100, Phase::kWaiting, start + seconds(61)), Verdict::kSilent);
  EXPECT_EQ(silent.Reason(), "sin datos durante 60 s");
  TransferWatch slow(seconds(60), seconds(60), 1024, std::stop_token{}, start);
  for (int second = 1; second <= 61; ++second)
    slow.Check(second, Phase::kReceiving, start + seconds(second));
  EXPECT_EQ(slow.verdict(), Verdict::kTooSlow);
  EXPECT_EQ(slow.Reason(), "menos de 61440 bytes en 60 s");
}

}  // namespace
}  // namespace tarv::https
