// The kind of each Firebird failure: the table of codes walked row by row, the order in which the
// codes decide, and each kind that callers decide on made by the real fault in a database of the
// test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::fb {
namespace {

using Kind = tarv::Status::Kind;

// Every code that tells a kind, as the server numbers it, with that kind.
struct ExpectedKind {
  // Used only as the trace label, so a failing row is named in the output; the code is the number
  // the server reports.
  const char* name;
  std::int64_t code;
  Kind kind;
};
constexpr ExpectedKind kExpectedKinds[] = {
    {"isc_deadlock", 335544336, Kind::kBusy},
    {"isc_lock_conflict", 335544345, Kind::kBusy},
    {"isc_update_conflict", 335544451, Kind::kBusy},
    {"isc_lock_timeout", 335544510, Kind::kBusy},
    {"isc_att_shutdown", 335544856, Kind::kConnectionLost},
    {"isc_shutdown", 335544528, Kind::kConnectionLost},
    {"isc_conn_lost", 335544648, Kind::kConnectionLost},
    {"isc_network_error", 335544721, Kind::kConnectionLost},
    {"isc_net_read_err", 335544726, Kind::kConnectionLost},
    {"isc_net_write_err", 335544727, Kind::kConnectionLost},
    {"isc_lost_db_connection", 335544741, Kind::kConnectionLost},
    {"isc_dsql_relation_err", 335544580, Kind::kMissingTable},
};

constexpr std::int64_t kDsqlError = 335544569;  // isc_dsql_error, the first line of a SQL failure

TEST(ErrorKindTable, EachCodeTellsItsKindWhereverItStands) {
  for (const ExpectedKind& row : kExpectedKinds) {
    SCOPED_TRACE(row.name);
    // Each code is tried alone and then between kDsqlError and a further code, so the kind must
    // not depend on where the code stands in the list.
    for (const std::vector<std::int64_t>& codes :
         {std::vector<std::int64_t>{row.code}, {kDsqlError, row.code, 335544878}}) {
      const Error error("mensaje", codes);
      EXPECT_EQ(error.status().kind(), row.kind);
      EXPECT_EQ(error.status().message(), "mensaje");
      // The two predicates must agree with the kind: update conflicts and lock time-outs also
      // count as deadlock-or-lock-conflict, and no busy code counts as a lost connection.
      EXPECT_EQ(error.IsDeadlockOrLockConflict(), row.kind == Kind::kBusy);
      EXPECT_EQ(error.IsConnectionLost(), row.kind == Kind::kConnectionLost);
    }
  }
  // Compares counts only; with the loop above, this catches a code given a kind in kCodeKinds that
  // has no row here.
  EXPECT_EQ(std::size(kCodeKinds), std::size(kExpectedKinds)) << "a code with a kind untested";
}

TEST(ErrorKindTable, OtherCodesAreGeneralFailures) {
  // An empty list, codes with no entry in the table, and a SQL failure whose codes name no kind
  // all fall back to kFailed.
  for (const std::vector<std::int64_t>& codes : std::vector<std::vector<std::int64_t>>{
           {},
           {error_code::kLogin},
           {error_code::kIoError},
           {error_code::kUniqueKeyViolation, 335545072},
           {kDsqlError, 335544436, 336397208},
       }) {
    EXPECT_EQ(Error("m", codes).status().kind(), Kind::kFailed);
  }
}

// When one list holds several kinds, the strongest wins whatever the order: the lock time-out
// comes last yet makes the error busy, and the shutdown beats the unknown table.
TEST(ErrorKindTable, BusyOutranksALostConnectionWhichOutranksAMissingTable) {
  EXPECT_EQ(
      Error("m", {error_code::kTableUnknown, error_code::kNetworkRead, error_code::kLockTimeout})
          .status()
          .kind(),
      Kind::kBusy);
  EXPECT_EQ(Error("m", {error_code::kTableUnknown, error_code::kShutdown}).status().kind(),
            Kind::kConnectionLost);
  // The error from ConnectionLostError() is expected to report a lost connection although no code
  // list is passed.
  EXPECT_EQ(ConnectionLostError().status().kind(), Kind::kConnectionLost);
}

// The real faults, each made by a second transaction or attachment on a table T with rows 1 and 2.
class ErrorKindTest : public ::testing::Test {
 protected:
  // Creates T and commits it in one transaction, then adds rows 1 and 2 in another and commits
  // those. Each test therefore starts from committed rows that the second attachment can see and
  // lock.
  void SetUp() override {
    Transaction ddl(attachment_);
    ddl.Start();
    ddl.ExecuteAsGiven("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20))");
    ddl.Commit();
    Transaction rows(attachment_);
    rows.Start();
    Statement(rows, "INSERT INTO T (ID) VALUES (1)").Execute();
    Statement(rows, "INSERT INTO T (ID) VALUES (2)").Execute();
    rows.Commit();
  }

  // Updates row `id` through `transaction`, which holds that row until the transaction ends; the
  // tests catch Error from this call when the row cannot be had.
  static void Change(Transaction& transaction, int id) {
    Statement update(transaction, "UPDATE T SET A = 'cambio' WHERE ID = :ID");
    update.SetInt("ID", id);
    update.Execute();
  }

  // The failure of `work`; none when it succeeds.
  template <class Work>
  static std::optional<Error> FailureOf(Work work) {
    // Only Error is caught, so any other exception still fails the test; the caught error is
    // copied into the optional and outlives the catch.
    try {
      work();
    } catch (const Error& error) {
      return error;
    }
    return std::nullopt;
  }

  // Declared first, so the database exists before the two attachments, which C++ builds in
  // declaration order; attachment_ and other_ are separate connections, so their transactions
  // contend like two clients.
  testing::TestDatabase database_;
  Attachment attachment_{database_.Params()};
  Attachment other_{database_.Params()};
};

TEST_F(ErrorKindTest, ARecordChangedByAnotherTransactionIsBusy) {
  Transaction holder(attachment_);
  holder.Start();
  Change(holder, 1);
  // Without waiting, the second update fails at once on the row holder changed, instead of
  // blocking until holder ends.
  Transaction second(other_, TransactionOptions{.wait = false});
  second.Start();
  const std::optional<Error> failure = FailureOf([&] { Change(second, 1); });
  ASSERT_TRUE(failure.has_value()) << "the second change did not conflict";
  EXPECT_TRUE(failure->HasCode(error_code::kUpdateConflict)) << failure->what();
  EXPECT_EQ(failure->status().kind(), Kind::kBusy) << failure->what();
}

TEST_F(ErrorKindTest, ADeadlockIsBusy) {
  // Each transaction holds one row and then asks for the other's; the server fails one of them.
  Transaction first(attachment_, TransactionOptions{.lock_timeout_seconds = 0});
  Transaction second(other_, TransactionOptions{.lock_timeout_seconds = 0});
  first.Start();
  second.Start();
  Change(first, 1);
  Change(second, 2);
  std::optional<Error> first_failure;
  // The first asks for row 2 on its own thread because that request blocks while second holds the
  // row; if the first loses, its rollback frees row 1 so second can finish.
  std::thread waiting([&] {
    first_failure = FailureOf([&] { Change(first, 2); });
    if (first_failure) first.Rollback();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // lets the first one wait
  std::optional<Error> second_failure = FailureOf([&] { Change(second, 1); });
  // Whichever side fails must roll back to free its row; otherwise the other side would stay
  // blocked and join would never return.
  if (second_failure) second.Rollback();
  waiting.join();
  // Exactly one side fails: the server breaks the cycle by failing one request, and the other then
  // succeeds.
  ASSERT_NE(first_failure.has_value(), second_failure.has_value()) << "one side must lose";
  const Error& failure = first_failure ? *first_failure : *second_failure;
  EXPECT_TRUE(failure.HasCode(error_code::kDeadlock)) << failure.what();
  EXPECT_EQ(failure.status().kind(), Kind::kBusy) << failure.what();
}

// A table another transaction reads cannot be dropped: a lock conflict at once for a transaction
// that does not wait, a lock time-out for one that waits a second.
TEST_F(ErrorKindTest, ALockConflictAndALockTimeOutAreBusy) {
  // An open cursor with a fetched row keeps T in use for the whole loop, so DROP TABLE on the
  // other attachment cannot take the table.
  Transaction reader(attachment_);
  reader.Start();
  Statement read(reader, "SELECT A FROM T");
  read.Open();
  ASSERT_TRUE(read.Fetch());
  struct Case {
    bool wait;
    std::int64_t code;
  };
  for (const Case c :
       {Case{false, error_code::kLockConflict}, Case{true, error_code::kLockTimeout}}) {
    SCOPED_TRACE(c.wait ? "waiting" : "not waiting");
    // With wait false the drop fails at once with a lock conflict; with wait true it waits up to
    // lock_timeout_seconds, here 1, and then fails with a lock time-out.
    Transaction dropper(other_, TransactionOptions{.wait = c.wait, .lock_timeout_seconds = 1});
    dropper.Start();
    // The commit runs inside too, because the failure may come from the DROP or from the commit.
    const std::optional<Error> failure = FailureOf([&] {
      dropper.ExecuteAsGiven("DROP TABLE T");
      dropper.Commit();
    });
    ASSERT_TRUE(failure.has_value()) << "a table in use was dropped";
    // Rolled back only while still active, as the failed step may have ended the transaction; each
    // pass of the loop builds a fresh dropper.
    if (dropper.IsActive()) dropper.Rollback();
    EXPECT_TRUE(failure->HasCode(c.code)) << failure->what();
    EXPECT_FALSE(failure->HasCode(error_code::kDeadlock)) << failure->what();
    EXPECT_EQ(failure->status().kind(), Kind::kBusy) << failure->what();
  }
}

TEST_F(ErrorKindTest, AConnectionTheServerEndedIsLost) {
  Transaction work(other_);
  work.Start();
  std::int64_t id = 0;
  {
    // CURRENT_CONNECTION gives the attachment id of other_, the connection that work runs on.
    Statement own(work, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
    own.Open();
    ASSERT_TRUE(own.Fetch());
    id = own.GetInt("ID");
  }
  Transaction administrator(attachment_);
  administrator.Start();
  // Deleting that attachment's row from MON$ATTACHMENTS makes the server end the connection; it is
  // done from attachment_ and committed before work is used again.
  Statement end(administrator, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
  end.SetInt("ID", id);
  end.Execute();
  administrator.Commit();
  // The next statement on work must then fail with the lost-connection kind.
  const std::optional<Error> failure = FailureOf([&] { Change(work, 1); });
  ASSERT_TRUE(failure.has_value()) << "a statement ran on a connection the server had ended";
  EXPECT_EQ(failure->status().kind(), Kind::kConnectionLost) << failure->what();
}

TEST_F(ErrorKindTest, AMissingTableAndABrokenKey) {
  Transaction transaction(attachment_);
  transaction.Start();
  // Construction and Open both run inside, so the failure is caught whichever of them reports the
  // unknown table.
  const std::optional<Error> missing = FailureOf([&] {
    Statement select(transaction, "SELECT A FROM NO_EXISTE");
    select.Open();
  });
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->status().kind(), Kind::kMissingTable) << missing->what();

  const std::optional<Error> duplicate =
      FailureOf([&] { Statement(transaction, "INSERT INTO T (ID) VALUES (1)").Execute(); });
  ASSERT_TRUE(duplicate.has_value());
  EXPECT_EQ(duplicate->status().kind(), Kind::kFailed) << duplicate->what();
}

}  // namespace
}  // namespace tarv::fb
