/*
 * Tests Statement's binding of named parameters and its conversions between C++ values and column
 * types. It also covers text conversion for an ISO8859_1 connection, BLOB and RETURNING handling,
 * and the Error thrown on misuse or on server failures. Each test gets a fresh database with a
 * wide table T, one column per tested type, and an open transaction_ to work in. A Statement is
 * built on a transaction and given values with the Set calls. It is run with Execute, or with Open
 * followed by Fetch, and the Get calls read the current row by column name.
 */
#include "platform/firebird/statement.h"

#include <gtest/gtest.h>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::fb {
namespace {

class StatementTest : public ::testing::Test {
 protected:
  // T has no primary key, so rows with repeated IDs are allowed.
  void SetUp() override {
    Transaction ddl(attachment_);
    ddl.Start();
    ddl.ExecuteAsGiven(
        "CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(40), B VARCHAR(40), C CHAR(10), I BIGINT, "
        "N NUMERIC(15,2), D DOUBLE PRECISION, F DATE, H TIME, S TIMESTAMP, L BOOLEAN, "
        "TX BLOB SUB_TYPE TEXT, BX BLOB SUB_TYPE 0)");
    ddl.Commit();
    transaction_.Start();
  }

  testing::TestDatabase database_;
  Attachment attachment_{database_.Params()};
  Transaction transaction_{attachment_};
};

TEST_F(StatementTest, RepeatedNameGivesEveryPlaceTheSameValue) {
  // :V and :v are one parameter, as names match without regard to case, so setting V once fills
  // both A and B.
  Statement insert(transaction_, "INSERT INTO T (ID, A, B) VALUES (:ID, :V, :v)");
  insert.SetInt("ID", 1);
  insert.SetText("V", "same");
  insert.Execute();
  insert.SetInt("id", 2);  // the text keeps its value
  // The second row has ID 2 and 'same' in both A and B.
  insert.Execute();

  // The quoted ':V' is a string literal, not a parameter, so that condition holds for every row
  // and both rows match.
  Statement select(transaction_,
                   "SELECT ID FROM T WHERE A = :V AND B = :V AND ':V' = ':' || 'V' ORDER BY ID");
  select.SetText("V", "same");
  select.Open();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt("ID"), 1);
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt("id"), 2);
  // Fetch keeps returning false once the rows are exhausted.
  EXPECT_FALSE(select.Fetch());
  EXPECT_FALSE(select.Fetch());
}

TEST_F(StatementTest, TypedValuesComeBackAsStored) {
  Statement insert(
      transaction_,
      "INSERT INTO T (ID, I, N, D, F, H, S, L) VALUES (1, :I, :N, :D, :F, :H, :S, :L)");
  // 2^53 + 1 cannot be held exactly in a double, so the round trip shows BIGINT values travel as
  // integers.
  insert.SetInt("I", 9007199254740993LL);
  insert.SetDouble("N", 12.5);
  insert.SetDouble("D", 0.1);
  insert.SetDate("F", Date{2024, 3, 5});
  insert.SetTime("H", Time{14, 7, 9, 800});
  insert.SetTimestamp("S", Timestamp{Date{1999, 12, 31}, Time{23, 59, 58, 0}});
  insert.SetBool("L", true);
  insert.Execute();
  EXPECT_EQ(insert.AffectedRows(), 1u);

  Statement select(transaction_, "SELECT I, N, D, F, H, S, L, N * 2 AS DOBLE FROM T");
  select.Open();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt("I"), 9007199254740993LL);
  // NUMERIC(15,2) holds 12.50: the text drops the trailing zero, GetInt rounds to 13, and the
  // doubled 25.00 reads as '25'.
  EXPECT_EQ(select.GetText("N"), "12.5");
  EXPECT_EQ(select.GetInt("N"), 13);
  EXPECT_DOUBLE_EQ(select.GetDouble("N"), 12.5);
  EXPECT_EQ(select.GetText("DOBLE"), "25");
  EXPECT_EQ(select.GetText("D"), "0.1");
  EXPECT_EQ(select.GetDate("F"), (Date{2024, 3, 5}));
  // Dates read as day/month/year text; time text shows hours, minutes and seconds only, while
  // GetTime keeps the fourth Time field, 800.
  EXPECT_EQ(select.GetText("F"), "05/03/2024");
  EXPECT_EQ(select.GetTime("H"), (Time{14, 7, 9, 800}));
  EXPECT_EQ(select.GetText("H"), "14:07:09");
  EXPECT_EQ(select.GetTimestamp("S"), (Timestamp{Date{1999, 12, 31}, Time{23, 59, 58, 0}}));
  EXPECT_EQ(select.GetText("S"), "31/12/1999 23:59:58");
  EXPECT_TRUE(select.GetBool("L"));
  // Booleans read as the text 'True'.
  EXPECT_EQ(select.GetText("L"), "True");
  // Eight columns are selected and indexed from 0, so the computed DOBLE is field 7.
  ASSERT_EQ(select.FieldCount(), 8);
  EXPECT_EQ(select.FieldName(7), "DOBLE");
}

TEST_F(StatementTest, TextConvertsToTheDeclaredType) {
  Statement insert(transaction_, "INSERT INTO T (ID, N, F) VALUES (:ID, :N, :F)");
  // Text values are accepted for INTEGER, NUMERIC(15,2) and DATE parameters, the date in
  // year-month-day form, and stored as those types.
  insert.SetText("ID", "7");
  insert.SetText("N", "-0.05");
  insert.SetText("F", "2024-01-31");
  insert.Execute();
  Statement select(transaction_, "SELECT ID, N, F FROM T");
  select.Open();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt("ID"), 7);
  // -0.05 keeps both decimals, as the scale is 2.
  EXPECT_EQ(select.GetText("N"), "-0.05");
  EXPECT_EQ(select.GetDate("F"), (Date{2024, 1, 31}));
}

TEST_F(StatementTest, NullsReadAsEmptyValues) {
  Statement insert(transaction_, "INSERT INTO T (ID, A, I, F) VALUES (1, :A, :I, :F)");
  // SetNull counts as a given value, so Execute does not reject these parameters as having no
  // value.
  insert.SetNull("A");
  insert.SetNull("I");
  insert.SetNull("F");
  insert.Execute();
  Statement select(transaction_, "SELECT A, I, F, TX, ID FROM T");
  select.Open();
  ASSERT_TRUE(select.Fetch());
  // TX is not named in the insert, so it is null like the three set to null.
  for (const char* name : {"A", "I", "F", "TX"}) {
    EXPECT_TRUE(select.IsNull(name)) << name;
    EXPECT_EQ(select.GetText(name), "") << name;
  }
  // Typed getters on a null give the type's empty value: 0 and a default Date.
  EXPECT_EQ(select.GetInt("I"), 0);
  EXPECT_EQ(select.GetDate("F"), Date{});
  EXPECT_FALSE(select.IsNull("ID"));
}

TEST_F(StatementTest, Latin1RoundTripWithoutPadBlanks) {
  struct Case {
    const char* written;
    const char* read;
    int stored_bytes;
  };
  // Each case gives the UTF-8 text written, the UTF-8 text read back, and the number of bytes
  // stored in A.
  const Case cases[] = {
      {"a\xC3\xB1o", "a\xC3\xB1o", 3},                          // año
      {"N\xC3\xBA\xC3\xB1\x65z", "N\xC3\xBA\xC3\xB1\x65z", 5},  // Núñez
      {"\xE2\x82\xAC uro", "? uro", 5},                         // € is not Latin-1
  };
  int id = 0;
  for (const Case& c : cases) {
    // :T appears twice, so one SetText fills both the VARCHAR A and the CHAR(10) C.
    Statement insert(transaction_, "INSERT INTO T (ID, A, C) VALUES (:ID, :T, :T)");
    insert.SetInt("ID", ++id);
    insert.SetText("T", c.written);
    insert.Execute();
    Statement select(transaction_, "SELECT A, C, OCTET_LENGTH(A) AS BYTES FROM T WHERE ID = :ID");
    select.SetInt("ID", id);
    select.Open();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(select.GetText("A"), c.read);
    EXPECT_EQ(select.GetText("C"), c.read);  // CHAR(10) without its pad blanks
    // OCTET_LENGTH counts stored bytes, one per character in Latin-1, e.g. 5 for '? uro'.
    EXPECT_EQ(select.GetInt("BYTES"), c.stored_bytes);
  }
  // Non-ASCII text inside the SQL itself is converted too, and comes back unchanged as UTF-8.
  Statement literal(transaction_, "SELECT 'se\xC3\xB1or' AS WORD FROM RDB$DATABASE");
  literal.Open();
  ASSERT_TRUE(literal.Fetch());
  EXPECT_EQ(literal.GetText("WORD"), "se\xC3\xB1or");
}

TEST_F(StatementTest, BlobTextAndBinaryRoundTrip) {
  // Short values travel as text and the server makes the BLOB; long ones are written as BLOBs.
  for (const std::size_t size : {std::size_t{0}, std::size_t{300}, std::size_t{200000}}) {
    // Each appended piece is 9 bytes and 7 characters, and only whole pieces are added, so for
    // size 300 the text is 34 pieces, 306 bytes and 238 characters; size 0 leaves it empty.
    std::string text;
    while (text.size() < size) text += "N\xC3\xBA\xC3\xB1\x65z; ";  // over several segments
    std::string bytes;
    // size / 3 bytes cycling through every value 0 to 255, e.g. 66666 bytes for size 200000.
    for (std::size_t i = 0; i < size / 3; ++i) bytes.push_back(static_cast<char>(i % 256));

    Statement insert(transaction_, "INSERT INTO T (ID, TX, BX) VALUES (:ID, :TX, :BX)");
    // The size doubles as the row's ID, giving each round its own row.
    insert.SetInt("ID", static_cast<std::int64_t>(size));
    insert.SetText("TX", text);
    insert.SetBinary("BX", bytes);
    insert.Execute();

    Statement select(transaction_, "SELECT TX, BX, CHAR_LENGTH(TX) AS CHARS FROM T WHERE ID = :ID");
    select.SetInt("ID", static_cast<std::int64_t>(size));
    select.Open();
    ASSERT_TRUE(select.Fetch()) << size;
    // The empty text of size 0 is stored as an empty value, not a null.
    EXPECT_FALSE(select.IsNull("TX")) << size;
    EXPECT_EQ(select.GetText("TX"), text) << size;
    EXPECT_EQ(select.GetBinary("BX"), bytes) << size;
    // CHAR_LENGTH counts characters on the server, so 7 per 9 bytes shows the text arrived as
    // characters, not as raw bytes.
    EXPECT_EQ(select.GetInt("CHARS"), static_cast<std::int64_t>(text.size() / 9 * 7)) << size;
  }
}

TEST_F(StatementTest, ReturningGivesTheRowAfterExecute) {
  Statement insert(transaction_,
                   "INSERT INTO T (ID, A) VALUES (:ID, :A) RETURNING ID * 10 AS TEN, A");
  insert.SetInt("ID", 4);
  insert.SetText("A", "x");
  // With RETURNING, Execute leaves the returned row readable through the Get calls without Open or
  // Fetch; TEN is 4 * 10.
  insert.Execute();
  EXPECT_EQ(insert.GetInt("TEN"), 40);
  EXPECT_EQ(insert.GetText("A"), "x");

  Statement update(transaction_, "UPDATE T SET A = :A WHERE ID > 100");
  update.SetText("A", "none");
  // The only row has ID 4, so the update matches nothing; this is no error, and it counts 0 rows.
  update.Execute();
  EXPECT_EQ(update.AffectedRows(), 0u);
}

TEST_F(StatementTest, MisuseFailsWithAClearMessage) {
  Statement insert(transaction_, "INSERT INTO T (ID, A) VALUES (:ID, :A)");
  try {
    // Unknown names fail at the Set call itself.
    insert.SetText("MISSING", "x");
    FAIL() << "an unknown parameter was accepted";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Parameter 'MISSING' not found.");
  }
  insert.SetInt("ID", 1);
  try {
    // A named parameter left unset fails at Execute, and the message names it.
    insert.Execute();
    FAIL() << "a parameter without value was accepted";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Parameter 'A' has no value.");
  }

  // The unnamed '?' counts toward the total of 2, but only ID is named; the loop shows the second
  // Open fails the same way.
  Statement positional(transaction_, "SELECT ID FROM T WHERE ID = ? OR ID = :ID");
  positional.SetInt("ID", 1);
  for (int run = 0; run < 2; ++run) {
    try {
      positional.Open();
      FAIL() << "a statement with an unnamed parameter ran";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "The statement has 2 parameters but 1 named ones.");
    }
  }

  Statement select(transaction_, "SELECT ID FROM T");
  // Execute is refused for a SELECT, which runs through Open instead.
  EXPECT_THROW(select.Execute(), Error);
  select.Open();
  EXPECT_THROW(select.GetInt("ID"), Error);  // no row fetched yet
  insert.SetText("A", "a");
  // With A now set, the insert runs and gives the select a row; Open is then called again on the
  // select that is already open.
  insert.Execute();
  select.Open();
  ASSERT_TRUE(select.Fetch());
  // HasField answers false for an unknown column, while GetText on it throws.
  EXPECT_FALSE(select.HasField("NOPE"));
  EXPECT_THROW(select.GetText("NOPE"), Error);
}

// The server reports a table it does not know with its own code; the failure's kind says so
// whatever the statement, and whatever the message's wording.
TEST_F(StatementTest, AnUnknownTableFailsOfItsOwnKind) {
  for (const char* sql :
       {"SELECT ID FROM NO_SUCH_TABLE", "INSERT INTO NO_SUCH_TABLE (ID) VALUES (:ID)",
        "DELETE FROM NO_SUCH_TABLE WHERE ID = 1"}) {
    try {
      // The constructor does not throw for a bad text; the failure comes from Execute, and even
      // for the SELECT it carries the unknown-table code.
      Statement statement(transaction_, sql);
      statement.Execute();
      ADD_FAILURE() << sql << " ran";
    } catch (const Error& error) {
      EXPECT_TRUE(error.HasCode(error_code::kTableUnknown)) << error.what();
      EXPECT_EQ(error.status().kind(), tarv::Status::Kind::kMissingTable) << error.what();
    }
  }
  try {
    Statement statement(transaction_, "SELECT NO_SUCH_COLUMN FROM T");
    statement.Open();
    ADD_FAILURE() << "an unknown column was read";
  } catch (const Error& error) {
    // An unknown column gives a plain failure, not kMissingTable.
    EXPECT_EQ(error.status().kind(), tarv::Status::Kind::kFailed) << error.what();
  }
}

// A duplicate names the unique index or key it breaks through the status vector, not only in its
// text.
TEST_F(StatementTest, ADuplicateNamesTheUniqueIndexItBreaks) {
  // U has primary key PK_U on ID and unique index U_IDX1 on V, so each can be broken on its own.
  Transaction ddl(attachment_);
  ddl.Start();
  ddl.ExecuteAsGiven(
      "CREATE TABLE U (ID INTEGER NOT NULL, V INTEGER, CONSTRAINT PK_U PRIMARY KEY (ID))");
  ddl.ExecuteAsGiven("CREATE UNIQUE INDEX U_IDX1 ON U (V)");
  ddl.Commit();
  // Restarting transaction_ makes it begin after the DDL's commit.
  transaction_.Commit();
  transaction_.Start();
  Statement insert(transaction_, "INSERT INTO U (ID, V) VALUES (:ID, :V)");
  insert.SetInt("ID", 1);
  insert.SetInt("V", 7);
  insert.Execute();
  struct Case {
    int id;
    int v;
    const char* index;
  };
  // V 7 is already taken by row 1, which breaks U_IDX1; ID 1 with a new V breaks PK_U. The same
  // Statement is run again after each failure.
  for (const Case c : {Case{2, 7, "U_IDX1"}, Case{1, 8, "PK_U"}}) {
    insert.SetInt("ID", c.id);
    insert.SetInt("V", c.v);
    try {
      insert.Execute();
      ADD_FAILURE() << c.index << " was not enforced";
    } catch (const Error& error) {
      EXPECT_EQ(error.unique_index(), c.index) << error.what();
    }
  }
  try {
    // A null ID breaks the NOT NULL rule, not a unique one, so no index name is reported.
    Statement(transaction_, "INSERT INTO U (ID, V) VALUES (NULL, 9)").Execute();
    ADD_FAILURE() << "a null key was stored";
  } catch (const Error& error) {
    EXPECT_EQ(error.unique_index(), "") << error.what();
  }
}

}  // namespace
}  // namespace tarv::fb
