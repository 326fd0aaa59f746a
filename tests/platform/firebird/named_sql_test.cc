/*
 * Feeds RewriteNamedParameters SQL texts and checks both the rewritten text and the list of names
 * it returns. Each :name in plain SQL becomes ?, and its name is listed in order once per use, so
 * a repeated name appears again.
 */
#include "platform/firebird/named_sql.h"

#include <gtest/gtest.h>

namespace tarv::fb {
namespace {

struct Case {
  const char* sql;
  const char* rewritten;
  std::vector<std::string> names;
};

TEST(NamedSqlTest, RewritesParametersOutsideLiteralsAndComments) {
  // These are left alone: colons inside literals, quoted names and comments, a colon not followed
  // directly by a letter, text after an unclosed quote, and :variables in an EXECUTE BLOCK body.
  // The block's input list is still rewritten.
  const Case cases[] = {
      {"SELECT * FROM T WHERE A = :A", "SELECT * FROM T WHERE A = ?", {"A"}},
      {"UPDATE T SET B = :B WHERE A = :A OR :A IS NULL",
       "UPDATE T SET B = ? WHERE A = ? OR ? IS NULL",
       {"B", "A", "A"}},
      {"INSERT INTO T VALUES (:X_1,:y$2)", "INSERT INTO T VALUES (?,?)", {"X_1", "y$2"}},
      {"SELECT ':A', 'it''s :B' FROM T WHERE C = :C",
       "SELECT ':A', 'it''s :B' FROM T WHERE C = ?",
       {"C"}},
      {"SELECT \"odd:name\" FROM T", "SELECT \"odd:name\" FROM T", {}},
      {"SELECT 1 -- :NOT\nFROM T /* :NOR */ WHERE A=:A",
       "SELECT 1 -- :NOT\nFROM T /* :NOR */ WHERE A=?",
       {"A"}},
      {"SELECT A FROM T WHERE B = ': 1' AND C = :1",
       "SELECT A FROM T WHERE B = ': 1' AND C = :1",
       {}},
      {"SELECT 'open :A", "SELECT 'open :A", {}},
      {"execute block (A INTEGER = :A, B VARCHAR(9) = :B) RETURNS (C INTEGER) AS BEGIN C = :A; END",
       "execute block (A INTEGER = ?, B VARCHAR(9) = ?) RETURNS (C INTEGER) AS BEGIN C = :A; END",
       {"A", "B"}},
      {"/* x */ EXECUTE BLOCK AS DECLARE V INTEGER; BEGIN SELECT 1 FROM T INTO :V; END",
       "/* x */ EXECUTE BLOCK AS DECLARE V INTEGER; BEGIN SELECT 1 FROM T INTO :V; END",
       {}},
      {"EXECUTE PROCEDURE P(:A)", "EXECUTE PROCEDURE P(?)", {"A"}},
  };
  for (const Case& c : cases) {
    const NamedSql named = RewriteNamedParameters(c.sql);
    EXPECT_EQ(named.sql, c.rewritten) << c.sql;
    EXPECT_EQ(named.names, c.names) << c.sql;
  }
}

}  // namespace
}  // namespace tarv::fb
