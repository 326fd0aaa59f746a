/*
 * Tests Transaction: starting and ending, restarting an ended object, commit retaining and misuse.
 * It also covers lock conflicts between attachments, reads without record versions, disconnects
 * and work on several threads. Each test has a fresh database with table T made in SetUp, and one
 * attachment_. CommittedIds reads T in a fresh transaction, so it sees only committed rows.
 * Statements belong to a transaction and can run again after it ends and starts again.
 */
#include "platform/firebird/transaction.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::fb {
namespace {

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Transaction ddl(attachment_);
    ddl.Start();
    ddl.ExecuteAsGiven("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20))");
    ddl.Commit();
  }

  static void Insert(Transaction& transaction, int id) {
    Statement insert(transaction, "INSERT INTO T (ID) VALUES (:ID)");
    insert.SetInt("ID", id);
    insert.Execute();
  }

  // The ids in T, as a new transaction sees them.
  std::vector<std::int64_t> CommittedIds() {
    Transaction reader(attachment_);
    reader.Start();
    Statement select(reader, "SELECT ID FROM T ORDER BY ID");
    select.Open();
    std::vector<std::int64_t> ids;
    while (select.Fetch()) ids.push_back(select.GetInt("ID"));
    return ids;
  }

  testing::TestDatabase database_;
  Attachment attachment_{database_.Params()};
};

TEST_F(TransactionTest, TwoTransactionsOnOneAttachmentEndApart) {
  Transaction kept(attachment_);
  Transaction dropped(attachment_);
  kept.Start();
  dropped.Start();
  // Both transactions are active at once on one attachment; committing one and rolling back the
  // other leaves only row 1.
  Insert(kept, 1);
  Insert(dropped, 2);
  kept.Commit();
  dropped.Rollback();
  EXPECT_FALSE(kept.IsActive());
  EXPECT_FALSE(dropped.IsActive());
  EXPECT_EQ(CommittedIds(), (std::vector<std::int64_t>{1}));

  kept.Start();  // a transaction object starts again with the same options
  Insert(kept, 3);
  kept.Commit();
  EXPECT_EQ(CommittedIds(), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(TransactionTest, StatementRunsAgainAfterItsTransactionRestarts) {
  Transaction transaction(attachment_);
  transaction.Start();
  Statement insert(transaction, "INSERT INTO T (ID) VALUES (:ID)");
  Statement count(transaction, "SELECT COUNT(*) AS N FROM T");
  for (int id = 1; id <= 3; ++id) {
    insert.SetInt("ID", id);
    insert.Execute();
    count.Open();  // left open: the commit ends the cursor
    ASSERT_TRUE(count.Fetch());
    // The count sees the rows committed in earlier rounds plus this round's insert, so it equals
    // id.
    EXPECT_EQ(count.GetInt("N"), id);
    transaction.Commit();
    transaction.Start();
  }
  EXPECT_EQ(CommittedIds(), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(TransactionTest, CommitRetainingKeepsItActive) {
  Transaction transaction(attachment_);
  transaction.Start();
  Insert(transaction, 1);
  // Row 1 is committed while the transaction stays active, so the rollback discards only row 2.
  transaction.CommitRetaining();
  EXPECT_TRUE(transaction.IsActive());
  Insert(transaction, 2);
  transaction.Rollback();
  EXPECT_EQ(CommittedIds(), (std::vector<std::int64_t>{1}));
}

TEST_F(TransactionTest, MisuseFails) {
  Transaction transaction(attachment_);
  // Commit on a transaction never started throws, and so does Start on an active one.
  EXPECT_THROW(transaction.Commit(), Error);
  transaction.Start();
  EXPECT_THROW(transaction.Start(), Error);
}

TEST_F(TransactionTest, ConflictingWritesReportALockConflict) {
  {
    Transaction setup(attachment_);
    setup.Start();
    Insert(setup, 1);
    setup.Commit();
  }
  struct Case {
    bool wait;
    int lock_timeout_seconds;
  };
  // One case does not wait and one waits up to 1 second; either way, updating a row that another
  // active transaction has changed fails rather than blocking.
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    Transaction holder(attachment_);
    holder.Start();
    Statement hold(holder, "UPDATE T SET A = 'holder' WHERE ID = 1");
    hold.Execute();

    // The blocked side runs on a second attachment.
    Attachment other(database_.Params());
    Transaction blocked(
        other, TransactionOptions{.wait = c.wait, .lock_timeout_seconds = c.lock_timeout_seconds});
    blocked.Start();
    Statement update(blocked, "UPDATE T SET A = 'blocked' WHERE ID = 1");
    try {
      update.Execute();
      ADD_FAILURE() << "the second update did not conflict (wait " << c.wait << ")";
    } catch (const Error& error) {
      EXPECT_TRUE(error.IsDeadlockOrLockConflict()) << error.what();
      // The error must carry either the deadlock code or the lock-timeout code, and must map to a
      // busy Status.
      EXPECT_TRUE(error.HasCode(error_code::kDeadlock) || error.HasCode(error_code::kLockTimeout))
          << error.what();
      EXPECT_TRUE(StatusOf(error).IsBusy()) << error.what();
    }
  }
}

TEST_F(TransactionTest, ReadWithoutRecordVersionsFailsOnUnendedChangesAndLocksNothing) {
  {
    Transaction setup(attachment_);
    setup.Start();
    Insert(setup, 1);
    setup.Commit();
  }
  const TransactionOptions probe_options{
      .isolation = Isolation::kReadCommittedNoRecordVersion, .read_only = true, .wait = false};
  Attachment other(database_.Params());
  // Reads the row `id` in a fresh probe; true when the read met a change that another transaction
  // has not ended.
  auto meets_unended_change = [&](int id) {
    // Each probe is a new read-only transaction on the other attachment, ended by commit or
    // rollback before returning.
    Transaction probe(other, probe_options);
    probe.Start();
    Statement select(probe, "SELECT A FROM T WHERE ID = :ID");
    select.SetInt("ID", id);
    try {
      select.Open();
      while (select.Fetch()) continue;
      probe.Commit();
      return false;
    } catch (const Error& error) {
      EXPECT_TRUE(error.IsDeadlockOrLockConflict()) << error.what();
      probe.Rollback();
      return true;
    }
  };
  // Row 1 is committed and unchanged, so the probe reads it.
  EXPECT_FALSE(meets_unended_change(1));

  // writer never waits, so the later update shows the probe's read holds no lock that would block
  // it.
  Transaction writer(attachment_, TransactionOptions{.wait = false});
  writer.Start();
  Statement update(writer, "UPDATE T SET A = 'changed' WHERE ID = 1");
  update.Execute();
  Insert(writer, 2);
  // Both the uncommitted update of row 1 and the uncommitted insert of row 2 stop the probe.
  EXPECT_TRUE(meets_unended_change(1)) << "an unended update";
  EXPECT_TRUE(meets_unended_change(2)) << "an unended insert";
  writer.Commit();
  EXPECT_FALSE(meets_unended_change(1));

  // A probe that has read the row holds nothing that keeps a writer, even one that never waits,
  // out.
  Transaction probe(other, probe_options);
  probe.Start();
  Statement select(probe, "SELECT A FROM T WHERE ID = 1");
  select.Open();
  ASSERT_TRUE(select.Fetch());
  // The same writer object restarts with its no-wait options while the probe's cursor is still on
  // row 1.
  writer.Start();
  Statement again(writer, "UPDATE T SET A = 'again' WHERE ID = 1");
  EXPECT_NO_THROW(again.Execute());
  writer.Commit();
  probe.Commit();
}

TEST_F(TransactionTest, DisconnectEndsOpenWorkAndStatementsPrepareAgain) {
  Transaction transaction(attachment_);
  transaction.Start();
  Statement insert(transaction, "INSERT INTO T (ID) VALUES (:ID)");
  insert.SetInt("ID", 1);
  insert.Execute();

  // Disconnecting while the transaction is active ends it, losing the uncommitted row 1.
  attachment_.Disconnect();
  EXPECT_FALSE(transaction.IsActive());
  EXPECT_FALSE(attachment_.IsConnected());

  attachment_.Connect(database_.Params());
  // The ended transaction restarts on the new connection, and insert runs again on it.
  transaction.Start();
  insert.SetInt("ID", 2);
  insert.Execute();
  transaction.Commit();
  EXPECT_EQ(CommittedIds(), (std::vector<std::int64_t>{2}));
}

TEST_F(TransactionTest, ThreadsWorkEachOnItsOwnAttachment) {
  constexpr int kThreads = 4;
  constexpr int kRowsEach = 25;
  std::vector<std::thread> threads;
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // Each thread has its own Attachment and writes only its own slot in failures, so no locking
    // is needed; the gtest checks run on the main thread after the joins.
    threads.emplace_back([this, t, &failures] {
      try {
        Attachment own(database_.Params());
        Transaction transaction(own);
        transaction.Start();
        // Thread t inserts IDs t*25 to t*25+24, e.g. 50 to 74 for t 2, so the ranges never
        // collide.
        for (int i = 0; i < kRowsEach; ++i) Insert(transaction, t * kRowsEach + i);
        transaction.Commit();
      } catch (const Error& error) {
        failures[t] = error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  // 4 * 25 = 100 rows in all.
  EXPECT_EQ(CommittedIds().size(), static_cast<size_t>(kThreads * kRowsEach));
}

}  // namespace
}  // namespace tarv::fb
