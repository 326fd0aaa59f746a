/*
 * Checks SplitScript, which cuts script text into statements with their terminators and
 * surrounding blanks removed. Without SET TERM, a trigger, procedure, package or EXECUTE BLOCK
 * stays one statement across the ';' in its body. BEGIN, END or CASE inside literals, quoted
 * names, comments or plain DDL decide nothing. Under SET TERM, the declared terminator ends
 * statements, and the SET TERM lines themselves yield none. Comments before a statement are
 * dropped, while those inside it or after its last word are kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/firebird/script_runner.h"

namespace tarv::fb {
namespace {

struct SplitCase {
  // Label for SCOPED_TRACE, so a failing case is named.
  const char* name;
  std::string script;
  // The expected statements in order, each without its terminator.
  std::vector<std::string> statements;
};

// Scripts written without SET TERM: PSQL definitions stay whole, everything else splits at ";".
const SplitCase kBodyCases[] = {
    {"trigger with nested blocks and CASE between plain DDL",
     "CREATE TABLE A (ID INTEGER, NOTE VARCHAR(20) DEFAULT 'x;y');\n"
     "\n"
     "CREATE OR ALTER TRIGGER A_BI FOR A\n"
     "ACTIVE BEFORE INSERT POSITION 0\n"
     "AS\n"
     "BEGIN\n"
     "  IF (NEW.ID IS NULL) THEN\n"
     "  BEGIN\n"
     "    NEW.ID = 1;\n"
     "  END\n"
     "  NEW.NOTE = CASE WHEN NEW.ID > 0 THEN 'pos' ELSE 'neg' END;\n"
     "END;\n"
     "GRANT ALL ON A TO PUBLIC;",
     {"CREATE TABLE A (ID INTEGER, NOTE VARCHAR(20) DEFAULT 'x;y')",
      "CREATE OR ALTER TRIGGER A_BI FOR A\nACTIVE BEFORE INSERT POSITION 0\nAS\nBEGIN\n"
      "  IF (NEW.ID IS NULL) THEN\n  BEGIN\n    NEW.ID = 1;\n  END\n"
      "  NEW.NOTE = CASE WHEN NEW.ID > 0 THEN 'pos' ELSE 'neg' END;\nEND",
      "GRANT ALL ON A TO PUBLIC"}},
    {"procedure declaring variables before its block",
     "create or alter procedure SUMA (A INTEGER, B INTEGER)\n"
     "returns (TOTAL INTEGER)\n"
     "as\n"
     "declare variable DOBLE integer;\n"
     "declare variable V_END integer;\n"
     "begin\n"
     "  DOBLE = :A + :B;\n"
     "  TOTAL = DOBLE;\n"
     "end;\n"
     "GRANT EXECUTE ON PROCEDURE SUMA TO PUBLIC;\n",
     {"create or alter procedure SUMA (A INTEGER, B INTEGER)\nreturns (TOTAL INTEGER)\nas\n"
      "declare variable DOBLE integer;\ndeclare variable V_END integer;\n"
      "begin\n  DOBLE = :A + :B;\n  TOTAL = DOBLE;\nend",
      "GRANT EXECUTE ON PROCEDURE SUMA TO PUBLIC"}},
    {"END; inside a string literal and BEGIN inside a quoted name",
     "RECREATE PROCEDURE P AS\n"
     "BEGIN\n"
     "  INSERT INTO T (\"BEGIN\", NOTA) VALUES (1, 'END;');\n"
     "END;\n"
     "DROP TABLE X;",
     {"RECREATE PROCEDURE P AS\nBEGIN\n  INSERT INTO T (\"BEGIN\", NOTA) VALUES (1, 'END;');\nEND",
      "DROP TABLE X"}},
    {"BEGIN and END; inside comments",
     "-- BEGIN of the script\n"
     "CREATE TABLE B (ID INTEGER); /* BEGIN */\n"
     "ALTER TRIGGER B_BI AS\n"
     "BEGIN\n"
     "  /* END; */ NEW.ID = 2; -- END;\n"
     "END -- the end\n"
     ";\n"
     "/* BEGIN */ CREATE INDEX B_IDX ON B (ID);",
     {"CREATE TABLE B (ID INTEGER)",
      "ALTER TRIGGER B_BI AS\nBEGIN\n  /* END; */ NEW.ID = 2; -- END;\nEND -- the end",
      "CREATE INDEX B_IDX ON B (ID)"}},
    {"EXECUTE BLOCK with a sub-function declared before its block",
     "EXECUTE BLOCK AS\n"
     "  DECLARE FUNCTION DOBLE (X INTEGER) RETURNS INTEGER AS\n"
     "  BEGIN\n"
     "    RETURN X * 2;\n"
     "  END\n"
     "  DECLARE VARIABLE I INTEGER = 0;\n"
     "BEGIN\n"
     "  I = DOBLE(I);\n"
     "END;\n"
     "COMMIT;",
     {"EXECUTE BLOCK AS\n  DECLARE FUNCTION DOBLE (X INTEGER) RETURNS INTEGER AS\n  BEGIN\n"
      "    RETURN X * 2;\n  END\n  DECLARE VARIABLE I INTEGER = 0;\nBEGIN\n  I = DOBLE(I);\nEND",
      "COMMIT"}},
    {"definitions without a body end at their first terminator",
     "ALTER TRIGGER A_BI INACTIVE;\n"
     "CREATE FUNCTION F (X INTEGER) RETURNS INTEGER EXTERNAL NAME 'udf!f' ENGINE UDR;\n"
     "ALTER TRIGGER A_BI ACTIVE;",
     {"ALTER TRIGGER A_BI INACTIVE",
      "CREATE FUNCTION F (X INTEGER) RETURNS INTEGER EXTERNAL NAME 'udf!f' ENGINE UDR",
      "ALTER TRIGGER A_BI ACTIVE"}},
    {"CASE and BEGIN in statements that are no PSQL definition",
     "CREATE VIEW V AS SELECT CASE WHEN ID > 0 THEN 1 END AS C FROM A;\n"
     "CREATE TABLE BEGINS (BEGIN_DATE DATE);\n"
     "CREATE OR ALTER VIEW W AS SELECT 1 AS C FROM A;",
     {"CREATE VIEW V AS SELECT CASE WHEN ID > 0 THEN 1 END AS C FROM A",
      "CREATE TABLE BEGINS (BEGIN_DATE DATE)", "CREATE OR ALTER VIEW W AS SELECT 1 AS C FROM A"}},
    {"a last definition without terminator",
     "CREATE TABLE C (ID INTEGER);\nCREATE PROCEDURE Q AS BEGIN EXIT; END\n-- done\n",
     {"CREATE TABLE C (ID INTEGER)", "CREATE PROCEDURE Q AS BEGIN EXIT; END\n-- done"}},
    {"package header and body",
     "CREATE PACKAGE K AS\nBEGIN\n  PROCEDURE R;\nEND;\n"
     "CREATE PACKAGE BODY K AS\nBEGIN\n  PROCEDURE R AS BEGIN EXIT; END\nEND;",
     {"CREATE PACKAGE K AS\nBEGIN\n  PROCEDURE R;\nEND",
      "CREATE PACKAGE BODY K AS\nBEGIN\n  PROCEDURE R AS BEGIN EXIT; END\nEND"}},
};

// Each case's whole output is compared, so a statement cut too early or run into the next one
// shows as a changed list.
TEST(SplitScriptTest, KeepsPsqlDefinitionsWholeWithoutSetTerm) {
  for (const SplitCase& test : kBodyCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(SplitScript(test.script), test.statements);
  }
}

TEST(SplitScriptTest, KeepsBodiesWholeUnderSetTerm) {
  // Before SET TERM, ';' ends the CREATE TABLE. Between SET TERM ^ and SET TERM ; ^ only '^' ends
  // statements, so the ';' in the trigger body and in its trailing comment stay inside. After
  // that, ';' ends statements again.
  const std::string script =
      "/* Version step */\n"
      "CREATE TABLE A (ID INTEGER, NOTE VARCHAR(20) DEFAULT 'x;y');\n"
      "\n"
      "-- the trigger\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER A_BI FOR A BEFORE INSERT AS\n"
      "BEGIN\n"
      "  NEW.ID = 1; -- one;\n"
      "END^\n"
      "ALTER TRIGGER A_BI INACTIVE^\n"
      "SET TERM ; ^\n"
      "GRANT ALL ON A TO PUBLIC;\n"
      "   \n"
      "COMMENT ON TABLE A IS 'semi;colon'";
  // The last statement has no terminator yet is still returned, and the blank line before it
  // yields nothing.
  const std::vector<std::string> expected = {
      "CREATE TABLE A (ID INTEGER, NOTE VARCHAR(20) DEFAULT 'x;y')",
      "CREATE TRIGGER A_BI FOR A BEFORE INSERT AS\nBEGIN\n  NEW.ID = 1; -- one;\nEND",
      "ALTER TRIGGER A_BI INACTIVE",
      "GRANT ALL ON A TO PUBLIC",
      "COMMENT ON TABLE A IS 'semi;colon'",
  };
  EXPECT_EQ(SplitScript(script), expected);
}

TEST(SplitScriptTest, AcceptsTerminatorsWrittenWithoutBlanks) {
  // The terminator is the two characters '!!', written right after the keyword and after the
  // statement; lower-case set term is accepted too.
  const std::string script =
      "set term !!;\nEXECUTE BLOCK AS BEGIN END!!\nset term ;!!\nSELECT 1 FROM RDB$DATABASE;";
  const std::vector<std::string> expected = {"EXECUTE BLOCK AS BEGIN END",
                                             "SELECT 1 FROM RDB$DATABASE"};
  EXPECT_EQ(SplitScript(script), expected);
}

TEST(SplitScriptTest, EmptyAndCommentOnlyScriptsHoldNoStatement) {
  // Blank text, comment-only text and bare terminators with nothing between them give no
  // statement, not even an empty one.
  for (const char* script : {"", "  \n\n", "-- nothing\n/* at all */\n", ";;\n;"}) {
    EXPECT_TRUE(SplitScript(script).empty()) << script;
  }
}

}  // namespace
}  // namespace tarv::fb
