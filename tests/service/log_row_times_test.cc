#include "service/database/log_row_times.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarv::service {
namespace {

TEST(LogRowTimesTest, EachRowComesAfterTheOneBefore) {
  struct Case {
    const char* name;
    std::vector<fb::Timestamp> server;  // the server's time at each row
    std::vector<fb::Timestamp> rows;    // the times the rows get
  };
  const Case cases[] = {
      {"ServerTimesThatMoveOnAreKept",
       {{{2026, 12, 17}, {17, 5, 48, 0}},
        {{2026, 12, 17}, {17, 5, 48, 1075}},
        {{2026, 12, 17}, {17, 5, 49, 0}}},
       {{{2026, 12, 17}, {17, 5, 48, 0}},
        {{2026, 12, 17}, {17, 5, 48, 1075}},
        {{2026, 12, 17}, {17, 5, 49, 0}}}},
      // A fresh whole-second reading behind a time carried forward, and the same time twice.
      {"AReadingBehindTheRowBeforeGivesTheNextTenThousandth",
       {{{2026, 12, 17}, {17, 5, 48, 1075}},
        {{2026, 12, 17}, {17, 5, 48, 0}},
        {{2026, 12, 17}, {17, 5, 48, 0}}},
       {{{2026, 12, 17}, {17, 5, 48, 1075}},
        {{2026, 12, 17}, {17, 5, 48, 1076}},
        {{2026, 12, 17}, {17, 5, 48, 1077}}}},
      {"AcrossMidnight",
       {{{2026, 12, 31}, {23, 59, 59, 9999}}, {{2026, 12, 31}, {23, 59, 59, 0}}},
       {{{2026, 12, 31}, {23, 59, 59, 9999}}, {{2027, 1, 1}, {0, 0, 0, 0}}}},
      // A clock set back by an hour is the time now: rows do not stay an hour ahead of it.
      {"AClockSetBackIsTakenAsItIs",
       {{{2026, 10, 25}, {1, 59, 59, 5000}}, {{2026, 10, 25}, {1, 0, 0, 0}}},
       {{{2026, 10, 25}, {1, 59, 59, 5000}}, {{2026, 10, 25}, {1, 0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    LogRowTimes times;
    std::vector<fb::Timestamp> rows;
    for (const fb::Timestamp& server : c.server) rows.push_back(times.Next(server));
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

}  // namespace
}  // namespace tarv::service
