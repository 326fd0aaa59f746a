#include "platform/firebird/named_sql.h"

#include <cctype>

#include "platform/firebird/sql_lexer.h"

namespace tarv::fb {
namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

}  // namespace

NamedSql RewriteNamedParameters(std::string_view sql) {
  NamedSql result;
  result.sql.reserve(sql.size());
  size_t pos = 0;
  while (pos < sql.size()) {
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
  return result;
}

}  // namespace tarv::fb
