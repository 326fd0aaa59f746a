#include <gtest/gtest.h>

#include "platform/firebird/script_runner.h"

namespace tarv::fb {
namespace {

TEST(SplitScriptTest, KeepsBodiesWholeUnderSetTerm) {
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
      "SET TERM ; ^\n"
      "GRANT ALL ON A TO PUBLIC;\n"
      "   \n"
      "COMMENT ON TABLE A IS 'semi;colon'";
  const std::vector<std::string> expected = {
      "CREATE TABLE A (ID INTEGER, NOTE VARCHAR(20) DEFAULT 'x;y')",
      "CREATE TRIGGER A_BI FOR A BEFORE INSERT AS\nBEGIN\n  NEW.ID = 1; -- one;\nEND",
      "GRANT ALL ON A TO PUBLIC",
      "COMMENT ON TABLE A IS 'semi;colon'",
  };
  EXPECT_EQ(SplitScript(script), expected);
}

TEST(SplitScriptTest, AcceptsTerminatorsWrittenWithoutBlanks) {
  const std::string script = "set term !!;\nEXECUTE BLOCK AS BEGIN END!!\nset term ;!!\nSELECT 1 FROM RDB$DATABASE;";
  const std::vector<std::string> expected = {"EXECUTE BLOCK AS BEGIN END", "SELECT 1 FROM RDB$DATABASE"};
  EXPECT_EQ(SplitScript(script), expected);
}

TEST(SplitScriptTest, EmptyAndCommentOnlyScriptsHoldNoStatement) {
  for (const char* script : {"", "  \n\n", "-- nothing\n/* at all */\n", ";;\n;"}) {
    EXPECT_TRUE(SplitScript(script).empty()) << script;
  }
}

}  // namespace
}  // namespace tarv::fb
