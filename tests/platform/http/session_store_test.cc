#include "platform/http/session_store.h"

#include <gtest/gtest.h>

namespace tarv::http {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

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
  EXPECT_EQ(first.expires_in, milliseconds(1200000));

  clock.now += minutes(19);
  EXPECT_EQ(store.Touch(first.id).id, first.id);  // a use restarts the time-out
  clock.now += minutes(19);
  EXPECT_EQ(store.Touch(first.id).id, first.id);
  clock.now += minutes(20);
  SessionStore::Use after_expiry = store.Touch(first.id);
  EXPECT_NE(after_expiry.id, first.id);
  EXPECT_EQ(store.size(), 1u);
}

TEST(SessionStoreTest, UnknownSessionGetsANewOneAndCapacityDropsTheOldest) {
  ManualClock clock;
  SessionStore store(clock, minutes(20), 2);
  std::string a = store.Touch("nonexistent").id;
  EXPECT_NE(a, "nonexistent");
  clock.now += milliseconds(1);
  std::string b = store.Touch("").id;
  clock.now += milliseconds(1);
  std::string c = store.Touch("").id;
  EXPECT_EQ(store.size(), 2u);
  EXPECT_EQ(store.Touch(b).id, b);
  EXPECT_EQ(store.Touch(c).id, c);
  EXPECT_NE(store.Touch(a).id, a);
}

TEST(SessionStoreTest, PragmaParsing) {
  EXPECT_EQ(SessionIdFromPragma("dssession=ABC,dssessionexpires=1200000"), "ABC");
  EXPECT_EQ(SessionIdFromPragma("no-cache, dssession=XYZ"), "XYZ");
  EXPECT_EQ(SessionIdFromPragma("no-cache"), "");
  EXPECT_EQ(SessionIdFromPragma("dssessionexpires=5"), "");
}

}  // namespace
}  // namespace tarv::http
