#include "platform/http/session_store.h"

#include <gtest/gtest.h>

namespace tarv::http {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Time moves only when a test adds to `now`, so expiry can be checked to the exact step.
class ManualClock : public MonotonicClock {
 public:
  std::chrono::steady_clock::time_point Now() const override { return now; }
  std::chrono::steady_clock::time_point now{};
};

TEST(SessionStoreTest, SessionLivesUntilUnusedForTheTimeout) {
  ManualClock clock;
  SessionStore store(clock, minutes(20), 100);
  SessionStore::Use first = store.Touch("");
  EXPECT_EQ(first.id.size(), 32u);
  // Twenty minutes is 20 × 60 × 1000 = 1,200,000 ms.
  EXPECT_EQ(first.expires_in, milliseconds(1200000));

  clock.now += minutes(19);
  EXPECT_EQ(store.Touch(first.id).id, first.id);  // a use restarts the time-out
  clock.now += minutes(19);
  EXPECT_EQ(store.Touch(first.id).id, first.id);
  // The last use was at 38 min, so this lands exactly on the time-out, and the session already
  // counts as expired.
  clock.now += minutes(20);
  SessionStore::Use after_expiry = store.Touch(first.id);
  EXPECT_NE(after_expiry.id, first.id);
  EXPECT_EQ(store.size(), 0u);
}

TEST(SessionStoreTest, CallersThatNeverSendTheirSessionBackLeaveNothing) {
  ManualClock clock;
  SessionStore store(clock, minutes(20), 100);
  std::string last;
  for (int i = 0; i < 10000; ++i) {
    // Odd turns send a well-formed 32-character name this store never issued; like the empty name,
    // it yields a new name that is not stored.
    std::string id = store.Touch(i % 2 == 0 ? "" : "0123456789ABCDEF0123456789ABCDEF").id;
    EXPECT_NE(id, last);
    last = id;
  }
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.Touch(last).id, last);  // sent back: kept from now on
  EXPECT_EQ(store.size(), 1u);
}

TEST(SessionStoreTest, ANameSentBackAfterTheTimeoutOrAlteredGetsANewSession) {
  ManualClock clock;
  SessionStore store(clock, minutes(20), 100);
  const std::string id = store.Touch("").id;
  std::string altered = id;
  // Flipping only the last character shows the whole name is checked; the next step checks a name
  // cut to 30 characters.
  altered[31] = altered[31] == '0' ? '1' : '0';
  EXPECT_NE(store.Touch(altered).id, altered);
  EXPECT_NE(store.Touch(id.substr(0, 30)).id, id.substr(0, 30));
  clock.now += minutes(20) + seconds(1);
  EXPECT_NE(store.Touch(id).id, id);
  EXPECT_EQ(store.size(), 0u);

  SessionStore other(clock, minutes(20), 100);  // another process: another key
  const std::string foreign = other.Touch("").id;
  EXPECT_NE(store.Touch(foreign).id, foreign);
}

TEST(SessionStoreTest, CapacityBoundsTheSessionsKept) {
  ManualClock clock;
  SessionStore store(clock, minutes(20), 2);
  std::vector<std::string> ids;
  // Three sessions are issued with a capacity of two; sending each back one millisecond apart
  // gives them distinct use times.
  for (int i = 0; i < 3; ++i) ids.push_back(store.Touch("").id);
  for (const std::string& id : ids) {
    clock.now += milliseconds(1);
    EXPECT_EQ(store.Touch(id).id, id);
  }
  EXPECT_EQ(store.size(), 2u);
}

TEST(SessionStoreTest, PragmaParsing) {
  // Values after a comma are skipped, and the `dssessionexpires` key is never read as `dssession`.
  EXPECT_EQ(SessionIdFromPragma("dssession=ABC,dssessionexpires=1200000"), "ABC");
  EXPECT_EQ(SessionIdFromPragma("no-cache, dssession=XYZ"), "XYZ");
  EXPECT_EQ(SessionIdFromPragma("no-cache"), "");
  EXPECT_EQ(SessionIdFromPragma("dssessionexpires=5"), "");
}

}  // namespace
}  // namespace tarv::http
