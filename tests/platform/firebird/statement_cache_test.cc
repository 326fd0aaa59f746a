/*
 * Tests the attachment's cache of prepared statement handles through its prepare, reuse and idle
 * counters. Each test gets a fresh database with table T holding rows 1 to 3, inserted in SetUp by
 * the still open transaction_, so a kInsert handle already sits idle when a test begins. A
 * Statement takes an idle handle of the same text or prepares a new one, and on destruction gives
 * it back as idle. The tests check when a handle is reused, when a second one is prepared, and
 * when one is freed instead of given back: after a failed run, a commit under an open cursor, a
 * disconnect, a drop of its table or going over the idle limit.
 */
#include "platform/firebird/statement_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::fb {
namespace {

constexpr const char* kSelectById = "SELECT ID, A FROM T WHERE ID >= :FROM_ID ORDER BY ID";
constexpr const char* kInsert = "INSERT INTO T (ID, A) VALUES (:ID, :A)";

class StatementCacheTest : public ::testing::Test {
 protected:
  // The table is made and committed in a separate transaction before transaction_ starts. The
  // three inserts then share one kInsert handle, which is idle once the last Statement is gone.
  void SetUp() override {
    Transaction ddl(attachment_);
    ddl.Start();
    ddl.ExecuteAsGiven("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20))");
    ddl.Commit();
    transaction_.Start();
    for (int id = 1; id <= 3; ++id) Insert(transaction_, id);
  }

  // Tests take a baseline of these counters first and compare differences, since SetUp has already
  // moved them.
  const StatementCache& cache() const { return attachment_.statement_cache(); }

  // Each call builds and destroys a Statement, so after the first call the kInsert handle goes
  // idle and the next call reuses it; A is set to 'row <id>', e.g. 'row 3'.
  static void Insert(Transaction& transaction, int id) {
    Statement insert(transaction, kInsert);
    insert.SetInt("ID", id);
    insert.SetText("A", "row " + std::to_string(id));
    insert.Execute();
  }

  // The IDs kSelectById gives from `from_id` on, read to the end.
  static std::vector<std::int64_t> IdsFrom(Transaction& transaction, int from_id) {
    // The Statement dies on return, so every call leaves its handle idle for the next call of the
    // same text.
    Statement select(transaction, kSelectById);
    select.SetInt("FROM_ID", from_id);
    select.Open();
    std::vector<std::int64_t> ids;
    while (select.Fetch()) ids.push_back(select.GetInt("ID"));
    return ids;
  }

  testing::TestDatabase database_;
  Attachment attachment_{database_.Params()};
  Transaction transaction_{attachment_};
};

TEST_F(StatementCacheTest, StatementOfTheSameTextTakesOverTheIdleHandle) {
  const std::uint64_t prepares = cache().prepare_count();
  const std::uint64_t reuses = cache().reuse_count();
  // The first call prepares kSelectById, as SetUp ran only inserts; the next two calls each reuse
  // that handle, so prepares rise by 1 and reuses by 2.
  EXPECT_EQ(IdsFrom(transaction_, 1), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(cache().prepare_count(), prepares + 1);
  EXPECT_EQ(IdsFrom(transaction_, 2), (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(IdsFrom(transaction_, 3), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(cache().prepare_count(), prepares + 1);
  EXPECT_EQ(cache().reuse_count(), reuses + 2);

  // The inserts of SetUp shared one handle too; another text is prepared apart.
  EXPECT_EQ(reuses, 2u);
  // The count is 3 because transaction_ sees its own uncommitted inserts.
  Statement count(transaction_, "SELECT COUNT(*) AS N FROM T");
  count.Open();
  ASSERT_TRUE(count.Fetch());
  EXPECT_EQ(count.GetInt("N"), 3);
  EXPECT_EQ(cache().prepare_count(), prepares + 2);
}

TEST_F(StatementCacheTest, LiveStatementsOfTheSameTextEachHaveTheirOwnHandle) {
  // Both exist at once, so the second cannot take the first's handle and prepares its own; the
  // interleaved fetches below would show it if they shared a cursor.
  Statement first(transaction_, kSelectById);
  Statement second(transaction_, kSelectById);
  first.SetInt("FROM_ID", 1);
  second.SetInt("FROM_ID", 2);
  first.Open();
  second.Open();
  // Interleaved fetches: each cursor keeps its own place.
  std::vector<std::int64_t> first_ids, second_ids;
  // Runs until both are exhausted: first yields 1, 2, 3 and second 2, 3, so on the third round
  // only first has a row and on the fourth neither does.
  for (bool more = true; more;) {
    const bool first_row = first.Fetch();
    if (first_row) first_ids.push_back(first.GetInt("ID"));
    const bool second_row = second.Fetch();
    if (second_row) second_ids.push_back(second.GetInt("ID"));
    more = first_row || second_row;
  }
  EXPECT_EQ(first_ids, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(second_ids, (std::vector<std::int64_t>{2, 3}));
}

TEST_F(StatementCacheTest, BothHandlesOfLiveTwinsComeBackAndServeAgain) {
  const std::uint64_t prepares = cache().prepare_count();
  const std::size_t idle = cache().idle_count();
  {
    Statement first(transaction_, kSelectById);
    Statement second(transaction_, kSelectById);
    // Each opens with FROM_ID 1 and reads one row, so both leave the block with their cursors
    // open.
    for (Statement* select : {&first, &second}) {
      select->SetInt("FROM_ID", 1);
      select->Open();
      ASSERT_TRUE(select->Fetch());  // destroyed with the cursor open: the destructor closes it
    }
  }
  // Two prepares for the two live twins, and both handles come back idle despite the open cursors.
  EXPECT_EQ(cache().prepare_count(), prepares + 2);
  EXPECT_EQ(cache().idle_count(), idle + 2);
  Statement third(transaction_, kSelectById);
  Statement fourth(transaction_, kSelectById);
  // Each takes one of the two idle handles, so nothing is prepared and the idle count returns to
  // the baseline; FROM_ID 3 yields row 3 with 'row 3'.
  for (Statement* select : {&third, &fourth}) {
    select->SetInt("FROM_ID", 3);
    select->Open();
    ASSERT_TRUE(select->Fetch());
    EXPECT_EQ(select->GetText("A"), "row 3");
  }
  EXPECT_EQ(cache().prepare_count(), prepares + 2);
  EXPECT_EQ(cache().idle_count(), idle);
}

TEST_F(StatementCacheTest, HandlesServeAcrossTransactionsAndRestarts) {
  // Caches the select handle before the commit, so the baseline already counts both texts as
  // prepared.
  EXPECT_EQ(IdsFrom(transaction_, 1).size(), 3u);
  transaction_.Commit();
  const std::uint64_t prepares = cache().prepare_count();

  Transaction other(attachment_);
  other.Start();
  // Both texts are served to a different Transaction on the same attachment without a prepare.
  Insert(other, 4);
  // other sees its own row 4; the rollback discards it, so the restarted transaction_ sees 3 and 5
  // only.
  EXPECT_EQ(IdsFrom(other, 3), (std::vector<std::int64_t>{3, 4}));
  other.Rollback();

  transaction_.Start();
  Insert(transaction_, 5);
  EXPECT_EQ(IdsFrom(transaction_, 3), (std::vector<std::int64_t>{3, 5}));
  EXPECT_EQ(cache().prepare_count(), prepares);
}

TEST_F(StatementCacheTest, ReconnectReusesNothingOfTheEarlierConnection) {
  EXPECT_EQ(IdsFrom(transaction_, 1).size(), 3u);
  transaction_.Commit();
  // alive is kept past the disconnect, so its destruction happens on the new connection.
  auto alive = std::make_unique<Statement>(transaction_, "SELECT COUNT(*) AS N FROM T");
  transaction_.Start();
  alive->Open();
  alive->Close();
  transaction_.Commit();
  // At least the select and insert handles are idle here.
  ASSERT_GT(cache().idle_count(), 0u);

  attachment_.Disconnect();
  EXPECT_EQ(cache().idle_count(), 0u);
  attachment_.Connect(database_.Params());
  alive.reset();  // prepared on the earlier connection: released, not kept
  EXPECT_EQ(cache().idle_count(), 0u);

  // New baselines: after the reconnect kSelectById is prepared anew and counts no reuse, because
  // nothing from the earlier connection survives in the cache.
  const std::uint64_t prepares = cache().prepare_count();
  const std::uint64_t reuses = cache().reuse_count();
  transaction_.Start();
  EXPECT_EQ(IdsFrom(transaction_, 2), (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(cache().prepare_count(), prepares + 1);
  EXPECT_EQ(cache().reuse_count(), reuses);
}

TEST_F(StatementCacheTest, IdleHandlesBeyondTheLimitAreFreedOldestFirst) {
  // Each n gives a distinct text, so each first run of an n prepares once and leaves one more idle
  // handle.
  const std::size_t limit = Attachment::kIdleStatementLimit;
  auto text_of = [](std::size_t n) {
    return "SELECT " + std::to_string(n) + " AS N FROM RDB$DATABASE";
  };
  auto run = [&](std::size_t n) {
    Statement select(transaction_, text_of(n));
    select.Open();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(select.GetInt("N"), static_cast<std::int64_t>(n));
  };
  // limit + 10 distinct texts leave only the limit most recent ones idle; the SetUp insert handle
  // and texts 0 to 9 are the oldest and go.
  for (std::size_t n = 0; n < limit + 10; ++n) run(n);
  EXPECT_EQ(cache().idle_count(), limit);

  const std::uint64_t prepares = cache().prepare_count();
  run(limit + 9);  // the most recent is still idle
  EXPECT_EQ(cache().prepare_count(), prepares);
  run(0);  // the oldest was freed
  EXPECT_EQ(cache().prepare_count(), prepares + 1);
  // The new handle of run(0) pushed the count to limit + 1 on its return, so the oldest went and
  // the count is again limit.
  EXPECT_EQ(cache().idle_count(), limit);
}

TEST_F(StatementCacheTest, HandleWhoseRunFailedIsFreedAndTheTextStillWorks) {
  // The baseline includes the one idle kInsert handle from SetUp.
  const std::size_t idle = cache().idle_count();
  {
    Statement duplicate(transaction_, kInsert);
    duplicate.SetInt("ID", 1);
    duplicate.SetText("A", "again");
    // ID 1 already exists, so the primary key rejects the insert.
    EXPECT_THROW(duplicate.Execute(), Error);
  }
  // The inserts' idle handle went to the failed statement and was not given back.
  EXPECT_EQ(cache().idle_count(), idle - 1);
  const std::uint64_t prepares = cache().prepare_count();
  // No idle kInsert handle is left, so Insert prepares one, which then goes idle.
  Insert(transaction_, 7);
  EXPECT_EQ(cache().prepare_count(), prepares + 1);
  // Row 7 is visible in transaction_ despite the earlier failure; kSelectById is prepared here for
  // the first time in this test, and its handle is the one counted below.
  EXPECT_EQ(IdsFrom(transaction_, 7), (std::vector<std::int64_t>{7}));

  // A text the server refuses leaves nothing behind.
  Statement wrong(transaction_, "SELECT NO_SUCH_COLUMN FROM T");
  // The constructor did not throw; preparation happens on Open, and the refusal is thrown there.
  EXPECT_THROW(wrong.Open(), Error);
  EXPECT_EQ(cache().idle_count(), idle + 1);  // only the select's handle joined
}

TEST_F(StatementCacheTest, CursorLeftOpenOverACommitIsNotReused) {
  const std::size_t idle = cache().idle_count();
  {
    Statement select(transaction_, kSelectById);
    select.SetInt("FROM_ID", 1);
    select.Open();
    ASSERT_TRUE(select.Fetch());
    transaction_.Commit();  // the cursor can no longer be closed cleanly
  }
  // The select was new in this test, so an unchanged count means its handle was freed, not given
  // back.
  EXPECT_EQ(cache().idle_count(), idle);
  transaction_.Start();
  // The text is prepared again and works in the restarted transaction.
  EXPECT_EQ(IdsFrom(transaction_, 1).size(), 3u);
}

TEST_F(StatementCacheTest, TableOfIdleStatementsCanBeDroppedOnTheSameConnection) {
  EXPECT_EQ(IdsFrom(transaction_, 1).size(), 3u);
  transaction_.Commit();
  // At least the select and insert handles on T are idle before the drop.
  ASSERT_GT(cache().idle_count(), 0u);
  Transaction ddl(attachment_);
  ddl.Start();
  ddl.ExecuteAsGiven("DROP TABLE T");
  ddl.Commit();
  EXPECT_EQ(cache().idle_count(), 0u);
}

TEST_F(StatementCacheTest, RowCountIsKnownAfterTheCommitButNotAfterTheConnectionEnded) {
  Statement update(transaction_, "UPDATE T SET A = 'x' WHERE ID >= :FROM_ID");
  update.SetInt("FROM_ID", 2);
  update.Execute();
  transaction_.Commit();
  // Rows 2 and 3 matched, and the count can still be read after the commit that ended its
  // transaction.
  EXPECT_EQ(update.AffectedRows(), 2u);

  transaction_.Start();
  update.SetInt("FROM_ID", 1);
  // This run matches all three rows and is rolled back; once the connection has ended, reading the
  // count throws Error.
  update.Execute();
  transaction_.Rollback();
  attachment_.Disconnect();
  EXPECT_THROW(update.AffectedRows(), Error);
}

TEST_F(StatementCacheTest, ReusedHandleCountsOnlyItsNewStatementsRows) {
  constexpr const char* kUpdate = "UPDATE T SET A = 'x' WHERE ID >= :FROM_ID";
  {
    Statement update(transaction_, kUpdate);
    update.SetInt("FROM_ID", 9);
    update.Execute();
    // FROM_ID 9 matches no row; then FROM_ID 2 matches rows 2 and 3, the last count the handle
    // holds when it goes idle.
    EXPECT_EQ(update.AffectedRows(), 0u);
    update.SetInt("FROM_ID", 2);
    update.Execute();
    EXPECT_EQ(update.AffectedRows(), 2u);
  }
  const std::uint64_t prepares = cache().prepare_count();
  // Takes the idle handle with no prepare, yet its count starts at 0 rather than the 2 left by the
  // previous statement.
  Statement again(transaction_, kUpdate);
  EXPECT_EQ(again.AffectedRows(), 0u);  // nothing run yet
  again.SetInt("FROM_ID", 1);
  again.Execute();
  EXPECT_EQ(again.AffectedRows(), 3u);
  EXPECT_EQ(cache().prepare_count(), prepares);
}

}  // namespace
}  // namespace tarv::fb
