#include "platform/firebird/named_sql.h"

#include <cctype>

namespace tarv::fb {
namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Length of the literal, quoted name or comment that starts at sql[pos], or 0 when none starts there.
// An unterminated one runs to the end of the text.
size_t SkippedRunLength(std::string_view sql, size_t pos) {
  const char c = sql[pos];
  if (c == '\'' || c == '"') {
    // A doubled quote inside stays inside: scanning on from it finds the pair.
    const size_t close = sql.find(c, pos + 1);
    return close == std::string_view::npos ? sql.size() - pos : close + 1 - pos;
  }
  if (sql.compare(pos, 2, "--") == 0) {
    const size_t end = sql.find('\n', pos);
    return end == std::string_view::npos ? sql.size() - pos : end - pos;
  }
  if (sql.compare(pos, 2, "/*") == 0) {
    const size_t end = sql.find("*/", pos + 2);
    return end == std::string_view::npos ? sql.size() - pos : end + 2 - pos;
  }
  return 0;
}

}  // namespace

NamedSql RewriteNamedParameters(std::string_view sql) {
  NamedSql result;
  result.sql.reserve(sql.size());
  size_t pos = 0;
  while (pos < sql.size()) {
    if (const size_t skip = SkippedRunLength(sql, pos); skip > 0) {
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
