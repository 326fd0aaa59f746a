/*
 * Runs RunScript against a fresh test database and proves through Statement that each PSQL body
 * reached the server whole. SetUp applies kSchemaScript in a transaction of its own and commits it
 * before starting transaction_, which every test then uses. The fill, trigger and procedure tests
 * check values that only a whole body can produce. The last test checks that a failing statement
 * stops the script and that a rollback leaves nothing of it.
 */
#include "platform/firebird/script_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::fb {
namespace {

// A schema step the way the installer's scripts are written, with ";" as the only terminator:
// comments, blank lines, a trigger and two procedures whose bodies hold ";", ":" variables, nested
// blocks and CASE expressions.
constexpr const char* kSchemaScript = R"(
/* Products and their log */
CREATE TABLE PRODUCTOS (ID INTEGER NOT NULL, NOMBRE VARCHAR(40), CAMBIOS INTEGER DEFAULT 0);

-- every change is counted; BEGIN and END here are only words
CREATE TABLE CAMBIOS (PRODUCTO_ID INTEGER, NOTA VARCHAR(60));

CREATE TRIGGER PRODUCTOS_AU FOR PRODUCTOS AFTER UPDATE AS
DECLARE VARIABLE CLASE VARCHAR(10);
BEGIN
  /* one row per change; */
  CLASE = CASE WHEN NEW.ID > 100 THEN 'serie' ELSE 'unico' END;
  IF (OLD.NOMBRE IS DISTINCT FROM NEW.NOMBRE) THEN
  BEGIN
    INSERT INTO CAMBIOS (PRODUCTO_ID, NOTA) VALUES (NEW.ID, 'antes: ' || OLD.NOMBRE || ';' || :CLASE);
  END
END;

CREATE PROCEDURE SUMA (A INTEGER, B INTEGER)
RETURNS (TOTAL INTEGER, TEXTO VARCHAR(40))
AS
DECLARE VARIABLE DOBLE INTEGER;
BEGIN
  DOBLE = :A + :B;
  TOTAL = DOBLE;
  TEXTO = 'suma; ' || CAST(:DOBLE AS VARCHAR(10));
END;

CREATE PROCEDURE SERIE (HASTA INTEGER)
RETURNS (N INTEGER, CUADRADO INTEGER)
AS
BEGIN
  N = 1;
  WHILE (N <= :HASTA) DO
  BEGIN
    CUADRADO = N * N;
    SUSPEND;
    N = N + 1;
  END
END;

GRANT EXECUTE ON PROCEDURE SUMA TO PUBLIC;
)";

// Data for the tables above: a block that declares a sub-function before its own BEGIN ... END,
// then a plain statement.
constexpr const char* kFillScript = R"(
-- three numbered products
EXECUTE BLOCK AS
  DECLARE FUNCTION CODIGO (I INTEGER) RETURNS INTEGER AS
  BEGIN
    RETURN 100 + I;
  END
  DECLARE VARIABLE I INTEGER = 1;
BEGIN
  WHILE (I <= 3) DO
  BEGIN
    INSERT INTO PRODUCTOS (ID, NOMBRE) VALUES (CODIGO(:I), CASE :I WHEN 1 THEN 'uno; END;' ELSE 'otro' END);
    I = I + 1;
  END
END;
UPDATE PRODUCTOS SET NOMBRE = 'tres' WHERE ID = 103;
)";

class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Transaction schema(attachment_);
    schema.Start();
    RunScript(schema, kSchemaScript);
    schema.Commit();
    transaction_.Start();
  }

  testing::TestDatabase database_;
  Attachment attachment_{database_.Params()};
  // Built on attachment_, which declaration order has already opened; SetUp starts it only after
  // the schema commit.
  Transaction transaction_{attachment_};
};

TEST_F(ScriptRunnerTest, BlockRunsWholeWithItsSubFunction) {
  // CODIGO gives ids 101 to 103, and only I = 1 gets 'uno; END;', whose ';' and END sit in a
  // literal. The inserts fire no AFTER UPDATE trigger, so the later UPDATE of 103 writes the only
  // log row.
  RunScript(transaction_, kFillScript);
  Statement select(transaction_, "SELECT ID, NOMBRE FROM PRODUCTOS ORDER BY ID");
  select.Open();
  std::vector<std::pair<std::int64_t, std::string>> rows;
  while (select.Fetch()) rows.emplace_back(select.GetInt("ID"), select.GetText("NOMBRE"));
  const std::vector<std::pair<std::int64_t, std::string>> expected = {
      {101, "uno; END;"}, {102, "otro"}, {103, "tres"}};
  EXPECT_EQ(rows, expected);

  Statement log(transaction_, "SELECT PRODUCTO_ID, NOTA FROM CAMBIOS");
  log.Open();
  ASSERT_TRUE(log.Fetch());
  EXPECT_EQ(log.GetInt("PRODUCTO_ID"), 103);
  // OLD.NOMBRE was 'otro', and 103 > 100 makes CLASE 'serie', so the note joins 'antes: ', 'otro',
  // ';' and 'serie'.
  EXPECT_EQ(log.GetText("NOTA"), "antes: otro;serie");
  EXPECT_FALSE(log.Fetch());
}

TEST_F(ScriptRunnerTest, TriggerBodyRunsWhole) {
  Statement insert(transaction_, "INSERT INTO PRODUCTOS (ID, NOMBRE) VALUES (1, 'silla')");
  insert.Execute();
  Statement update(transaction_, "UPDATE PRODUCTOS SET NOMBRE = :NOMBRE WHERE ID = :ID");
  update.SetText("NOMBRE", "mesa");
  update.SetInt("ID", 1);
  update.Execute();

  Statement log(transaction_, "SELECT PRODUCTO_ID, NOTA FROM CAMBIOS");
  log.Open();
  ASSERT_TRUE(log.Fetch());
  EXPECT_EQ(log.GetInt("PRODUCTO_ID"), 1);
  // ID 1 is not above 100, so CLASE is 'unico', and the old name 'silla' goes into the note.
  EXPECT_EQ(log.GetText("NOTA"), "antes: silla;unico");
  EXPECT_FALSE(log.Fetch());
}

TEST_F(ScriptRunnerTest, ExecutableProcedureGivesItsOutputs) {
  // :A and :B are bound by name; after Execute, the output columns TOTAL and TEXTO are read from
  // the same statement.
  Statement call(transaction_, "EXECUTE PROCEDURE SUMA :A, :B");
  call.SetInt("A", 2);
  call.SetInt("B", 40);
  call.Execute();
  EXPECT_EQ(call.GetInt("TOTAL"), 42);
  // 2 + 40 gives 42, and the ';' inside the procedure's literal survived the split.
  EXPECT_EQ(call.GetText("TEXTO"), "suma; 42");
}

TEST_F(ScriptRunnerTest, SelectableProcedureGivesRowByRow) {
  // HASTA = 4 runs the loop for N = 1 to 4; each SUSPEND hands back one row, so Fetch yields four
  // rows.
  Statement select(transaction_, "SELECT N, CUADRADO FROM SERIE(:HASTA)");
  select.SetInt("HASTA", 4);
  select.Open();
  std::vector<std::int64_t> squares;
  while (select.Fetch()) {
    EXPECT_EQ(select.GetInt("CUADRADO"), select.GetInt("N") * select.GetInt("N"));
    squares.push_back(select.GetInt("CUADRADO"));
  }
  EXPECT_EQ(squares, (std::vector<std::int64_t>{1, 4, 9, 16}));
}

TEST_F(ScriptRunnerTest, FailingStatementStopsTheScriptAndNothingIsCommitted) {
  Transaction step(attachment_);
  step.Start();
  // The second statement fails because PRODUCTOS already exists, so NUNCA never runs; NUEVA did
  // run, but only inside step.
  EXPECT_THROW(RunScript(step,
                         "CREATE TABLE NUEVA (ID INTEGER);\nCREATE TABLE PRODUCTOS (ID INTEGER);\n"
                         "CREATE TABLE NUNCA (ID INTEGER);"),
               Error);
  // Rolling back removes NUEVA, so the count below finds neither name.
  step.Rollback();

  Statement tables(
      transaction_,
      "SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('NUEVA', 'NUNCA')");
  tables.Open();
  ASSERT_TRUE(tables.Fetch());
  EXPECT_EQ(tables.GetInt("N"), 0);
}

}  // namespace
}  // namespace tarv::fb
