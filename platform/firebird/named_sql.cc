#include "platform/firebird/named_sql.h"

#include <cctype>

#include "platform/firebird/ascii_case.h"
#include "platform/firebird/sql_lexer.h"

namespace tarv::fb {
namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNamePart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// The word that starts at sql[pos] (after blanks and comments), upper-cased, and where it ends.
std::string NextWord(std::string_view sql, size_t& pos) {
  pos = SkipBlanksAndComments(sql, pos);
  const size_t length = WordLength(sql, pos);
  std::string word = AsciiUpper(sql.substr(pos, length));
  pos += length;
  return word;
}

// Where the parameters may stand: the whole text, or for an EXECUTE BLOCK only its input parameter
// list (up to its closing parenthesis), since the body's ":NAME" are the block's own variables.
size_t ParameterTextEnd(std::string_view sql) {
  size_t pos = 0;
  if (NextWord(sql, pos) != "EXECUTE" || NextWord(sql, pos) != "BLOCK") return sql.size();
  pos = SkipBlanksAndComments(sql, pos);
  if (pos >= sql.size() || sql[pos] != '(') return 0;
  for (int depth = 0; pos < sql.size();) {
    if (const size_t skip = QuotedOrCommentLength(sql, pos); skip > 0) {
      pos += skip;
      continue;
    }
    if (sql[pos] == '(') ++depth;
    if (sql[pos] == ')' && --depth == 0) return pos;
    ++pos;
  }
  return sql.size();
}

}  // namespace

NamedSql RewriteNamedParameters(std::string_view sql) {
  NamedSql result;
  result.sql.reserve(sql.size());
  const size_t end_of_parameters = ParameterTextEnd(sql);
  size_t pos = 0;
  while (pos < end_of_parameters) {
    if (const size_t skip = QuotedOrCommentLength(sql, pos); skip > 0) {
      result.sql.append(sql.substr(pos, skip));
      pos += skip;
    } else if (sql[pos] == ':' && pos + 1 < sql.size() && IsNameStart(sql[pos + 1])) {
      size_t end = pos + 2;
      while (end < sql.size() && IsNamePart(sql[end])) ++end;
      result.names.emplace_back(sql.substr(pos + 1, end - pos - 1));
      result.sql.push_back('?');
      pos = end;
    } else {
      result.sql.push_back(sql[pos]);
      ++pos;
    }
  }
  result.sql.append(sql.substr(pos));
  return result;
}

}  // namespace tarv::fb
