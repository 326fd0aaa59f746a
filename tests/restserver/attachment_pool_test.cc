// The pool of attachments against the local Firebird server: reuse, a change of connection
// parameters, the idle time, broken and embedded attachments, failed connects and the limit.
#include "restserver/attachment_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::rest {
namespace {

using namespace std::chrono_literals;
using Ids = std::set<std::int64_t>;

// The server's id of the connection.
std::int64_t ConnectionId(fb::Attachment& attachment) {
  // CURRENT_CONNECTION is the server's number for this attachment, so equal ids across two leases
  // prove the pool handed back the same server connection.
  fb::Transaction read(attachment);
  read.Start();
  fb::Statement id(read, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
  id.Open();
  id.Fetch();
  return id.GetInt("ID");
}

// Members are initialised in declaration order, which the code needs: params_ comes from
// database_, and monitor_ connects with params_. The monitor is a separate attachment outside any
// pool, so its own queries do not disturb the counts the tests check.
class AttachmentPoolTest : public ::testing::Test {
 protected:
  // The ids of this process's connections to the database, other than the monitor's own.
  Ids OpenIds() {
    fb::Transaction read(monitor_);
    read.Start();
    fb::Statement ids(read,
                      "SELECT MON$ATTACHMENT_ID AS ID FROM MON$ATTACHMENTS "
                      "WHERE MON$REMOTE_PID = :PID AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    // Filtering on this process's pid keeps other clients of the same server out of the set; the
    // other condition drops the monitor itself.
    ids.SetInt("PID", getpid());
    ids.Open();
    Ids result;
    while (ids.Fetch()) result.insert(ids.GetInt("ID"));
    return result;
  }

  // The transactions active on this process's connections to the database, the monitor's left out.
  std::int64_t ActiveTransactions() {
    fb::Transaction read(monitor_);
    read.Start();
    fb::Statement active(
        read,
        "SELECT COUNT(*) AS N FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A "
        "ON A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID WHERE A.MON$REMOTE_PID = :PID "
        "AND A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    active.SetInt("PID", getpid());
    active.Open();
    active.Fetch();
    return active.GetInt("N");
  }

  // Ends the connection `id` as an administrator does.
  void Kill(std::int64_t id) {
    fb::Transaction kill(monitor_);
    kill.Start();
    // Deleting the row ends the connection on the server side only; the pool's Attachment object
    // does not notice until it next talks to the server.
    fb::Statement end(kill, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
    end.SetInt("ID", id);
    end.Execute();
    kill.Commit();
  }

  fb::testing::TestDatabase database_;
  fb::ConnectionParams params_ = database_.Params();
  fb::Attachment monitor_{params_};
};

TEST_F(AttachmentPoolTest, AnAttachmentGivenBackServesTheNextBorrower) {
  AttachmentPool pool({});
  std::int64_t first = 0;
  {
    AttachmentPool::Lease lease = pool.Borrow(params_);
    first = ConnectionId(lease.attachment());
  }
  // Ending the lease returns the attachment to the pool as idle instead of closing it.
  EXPECT_EQ(pool.idle_count(), 1u);
  {
    AttachmentPool::Lease lease = pool.Borrow(params_);
    EXPECT_EQ(ConnectionId(lease.attachment()), first);
    EXPECT_EQ(pool.idle_count(), 0u);
  }
  EXPECT_EQ(OpenIds(), Ids{first});
  EXPECT_EQ(pool.open_count(), 1u);
}

TEST_F(AttachmentPoolTest, OtherParametersCloseTheAttachmentsOfTheOldOnes) {
  AttachmentPool pool({});
  fb::ConnectionParams other = params_;
  // Changing only the character set is enough for the pool to treat these as other parameters.
  other.lc_ctype = "UTF8";

  AttachmentPool::Lease lent_old = pool.Borrow(params_);
  const std::int64_t lent_old_id = ConnectionId(lent_old.attachment());
  std::int64_t idle_old_id = 0;
  {
    AttachmentPool::Lease idle_old = pool.Borrow(params_);
    idle_old_id = ConnectionId(idle_old.attachment());
  }
  EXPECT_EQ(OpenIds(), (Ids{lent_old_id, idle_old_id}));

  std::int64_t new_id = 0;
  {
    AttachmentPool::Lease lease = pool.Borrow(other);
    new_id = ConnectionId(lease.attachment());
    // The idle attachment with the old parameters is closed as soon as a borrow arrives with other
    // parameters; the lent one stays open while its lease lives.
    EXPECT_EQ(OpenIds(), (Ids{lent_old_id, new_id})) << "the idle old one is closed at once";
  }
  { AttachmentPool::Lease ended = std::move(lent_old); }
  EXPECT_EQ(OpenIds(), Ids{new_id}) << "the lent old one is closed when it comes back";
  EXPECT_EQ(pool.open_count(), 1u);
}

TEST_F(AttachmentPoolTest, IdleAttachmentsCloseAfterTheIdleTime) {
  // The loop below polls for up to 10 s, so a one-second idle time leaves ample slack for the
  // pool's own timer.
  AttachmentPool pool({.max_attachments = 32, .idle_time = 1s});
  {
    AttachmentPool::Lease a = pool.Borrow(params_);
    AttachmentPool::Lease b = pool.Borrow(params_);
    AttachmentPool::Lease c = pool.Borrow(params_);
  }
  EXPECT_EQ(OpenIds().size(), 3u);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (pool.open_count() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(pool.open_count(), 0u);
  EXPECT_EQ(OpenIds(), Ids{});
}

TEST_F(AttachmentPoolTest, AnAttachmentEndedWhileIdleLongerThanTheCheckTimeIsNeverLentAgain) {
  // With a check time of zero, every idle attachment is checked before it is lent, so the killed
  // one is found and replaced without the borrower ever seeing it.
  AttachmentPool pool({.check_after = 0ms});
  std::int64_t broken = 0;
  {
    AttachmentPool::Lease lease = pool.Borrow(params_);
    broken = ConnectionId(lease.attachment());
  }
  Kill(broken);
  AttachmentPool::Lease lease = pool.Borrow(params_);
  const std::int64_t fresh = ConnectionId(lease.attachment());
  EXPECT_NE(fresh, broken);
  EXPECT_EQ(OpenIds(), Ids{fresh});
  EXPECT_EQ(pool.open_count(), 1u);
}

TEST_F(AttachmentPoolTest, AnAttachmentFoundLostHasTheOthersCheckedBeforeTheyAreLent) {
  AttachmentPool pool({});
  std::int64_t first = 0, second = 0;
  {
    AttachmentPool::Lease a = pool.Borrow(params_);
    AttachmentPool::Lease b = pool.Borrow(params_);
    first = ConnectionId(a.attachment());
    second = ConnectionId(b.attachment());
  }
  Kill(first);
  Kill(second);
  {
    // Given back a moment ago: lent without a question, and found lost on its first use.
    AttachmentPool::Lease lease = pool.Borrow(params_);
    // The lost flag is set by the failed use; the pool relies on it when the lease ends to check
    // the rest.
    EXPECT_THROW(ConnectionId(lease.attachment()), fb::Error);
    EXPECT_TRUE(lease.attachment().lost());
  }
  // Because a lost attachment came back, the second killed one is checked before lending and
  // replaced, even though it too was returned only a moment ago.
  AttachmentPool::Lease lease = pool.Borrow(params_);
  const std::int64_t fresh = ConnectionId(lease.attachment());
  EXPECT_NE(fresh, first);
  EXPECT_NE(fresh, second);
  EXPECT_EQ(OpenIds(), Ids{fresh});
}

TEST_F(AttachmentPoolTest, TheReaderStaysActiveBetweenLeasesAndEndsAfterAFailure) {
  AttachmentPool pool({});
  {
    AttachmentPool::Lease lease = pool.Borrow(params_);
    fb::Statement read(lease.reader(), "SELECT 1 AS N FROM RDB$DATABASE");
    read.Open();
    EXPECT_TRUE(read.Fetch());
  }
  // The one active transaction is the reader's, left open on the idle attachment so the next lease
  // can use it at once.
  EXPECT_EQ(ActiveTransactions(), 1) << "kept for the next lease";
  {
    AttachmentPool::Lease lease = pool.Borrow(params_);
    // Failed ends only the reader transaction; the attachment itself goes back to the idle list,
    // as the idle count below shows.
    lease.Failed();
  }
  EXPECT_EQ(ActiveTransactions(), 0) << "the failed lease's reader ended";
  EXPECT_EQ(pool.idle_count(), 1u);
}

TEST_F(AttachmentPoolTest, AfterAnIdleSpellABurstOpensFewAttachmentsAtOnce) {
  // max_connecting = 2 lets only two connects run at a time, so later borrowers wait and take
  // attachments given back in the meantime.
  AttachmentPool pool({.max_attachments = 32, .max_connecting = 2});
  std::atomic<int> served{0};
  std::vector<std::thread> borrowers;
  for (int i = 0; i < 16; ++i) {
    borrowers.emplace_back([&] {
      for (int call = 0; call < 10; ++call) {
        AttachmentPool::Lease lease = pool.Borrow(params_);
        if (ConnectionId(lease.attachment()) > 0) ++served;
      }
    });
  }
  for (std::thread& borrower : borrowers) borrower.join();
  // 16 threads × 10 calls = 160 leases, each of which saw a positive connection id.
  EXPECT_EQ(served, 160);
  // Sixteen borrowers at once did not each open one: those waiting took the first ones given back.
  EXPECT_LT(pool.peak_open_count(), 16u);
}

TEST_F(AttachmentPoolTest, ADiscardedAttachmentIsClosed) {
  AttachmentPool pool({});
  {
    AttachmentPool::Lease lease = pool.Borrow(params_);
    lease.Discard();
  }
  EXPECT_EQ(pool.open_count(), 0u);
  EXPECT_EQ(OpenIds(), Ids{});
}

TEST_F(AttachmentPoolTest, AFailedConnectTakesNoPlace) {
  AttachmentPool pool({.max_attachments = 1});
  fb::ConnectionParams wrong = params_;
  // The loop runs twice with a limit of one: if a failed connect kept its place, the valid borrow
  // below would block.
  wrong.password = params_.password + "-otra";
  for (int i = 0; i < 2; ++i) {
    try {
      pool.Borrow(wrong);
      FAIL() << "a wrong password connected";
    } catch (const fb::Error& error) {
      EXPECT_TRUE(error.IsLoginFailure()) << error.what();
    }
  }
  EXPECT_EQ(pool.open_count(), 0u);
  AttachmentPool::Lease lease = pool.Borrow(params_);  // would wait for ever if a place were lost
  EXPECT_GT(ConnectionId(lease.attachment()), 0);
}

TEST_F(AttachmentPoolTest, NoMoreThanTheLimitAreOpenAtOnce) {
  // 12 threads × 5 calls = 60 leases; the sleep holds each lease for a while, so borrowers pile up
  // and the peak reaches the limit exactly.
  constexpr std::size_t kLimit = 4;
  AttachmentPool pool({.max_attachments = kLimit});
  std::atomic<int> served{0};
  std::vector<std::thread> borrowers;
  for (int i = 0; i < 12; ++i) {
    borrowers.emplace_back([&] {
      for (int call = 0; call < 5; ++call) {
        AttachmentPool::Lease lease = pool.Borrow(params_);
        if (ConnectionId(lease.attachment()) > 0) ++served;
        std::this_thread::sleep_for(10ms);
      }
    });
  }
  for (std::thread& borrower : borrowers) borrower.join();
  EXPECT_EQ(served, 60);
  EXPECT_EQ(pool.peak_open_count(), kLimit);
  EXPECT_LE(OpenIds().size(), kLimit);
}

class EmbeddedPoolTest : public ::testing::Test {
 protected:
  fb::testing::TestDatabase database_;  // only its folder is used
};

TEST_F(EmbeddedPoolTest, AnAttachmentOfTheEmbeddedEngineIsClosedWhenGivenBack) {
  fb::ConnectionParams params;
  params.database = database_.folder() + "/embebida.fdb";
  params.user = "SYSDBA";
  // Embedded only, so the database file can be created without a server.
  params.providers = fb::Providers::kEmbeddedOnly;
  {
    fb::Attachment maker;
    maker.Create(params);
  }
  params.providers = fb::Providers::kLocalServerFirst;
  // Local server first, but nothing listens on that port, so the connect falls back to the
  // embedded engine; the pool then closes such an attachment instead of keeping it idle.
  params.local_server_port = 3059;  // no server listens here
  AttachmentPool pool({});
  {
    AttachmentPool::Lease lease = pool.Borrow(params);
    EXPECT_TRUE(lease.attachment().embedded());
  }
  EXPECT_EQ(pool.open_count(), 0u);
  // Drop deletes the database file created above.
  fb::Attachment dropper(params);
  dropper.Drop();
}

}  // namespace
}  // namespace tarv::rest
