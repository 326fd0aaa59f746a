/*
 * Small scanning helpers over SQL text. They measure the literal, quoted name, comment or unquoted
 * word at a position, and skip blanks and comments. The lengths and positions they return never
 * pass the end of the text.
 */
#include "platform/firebird/sql_lexer.h"

#include <cctype>

namespace tarv::fb {
namespace {

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordPart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

}  // namespace

size_t QuotedOrCommentLength(std::string_view sql, size_t pos) {
  const char c = sql[pos];
  if (c == '\'' || c == '"') {
    // A doubled quote inside needs no care: scanning on from it finds the pair.
    const size_t close = sql.find(c, pos + 1);
    // The length counts both quotes: 'ab' at position 0 closes at 3, giving 4.
    return close == std::string_view::npos ? sql.size() - pos : close + 1 - pos;
  }
  if (sql.compare(pos, 2, "--") == 0) {
    const size_t end = sql.find('\n', pos);
    // A line comment stops before its newline, which is then left as a blank.
    return end == std::string_view::npos ? sql.size() - pos : end - pos;
  }
  if (sql.compare(pos, 2, "/*") == 0) {
    const size_t end = sql.find("*/", pos + 2);
    return end == std::string_view::npos ? sql.size() - pos : end + 2 - pos;
  }
  return 0;
}

size_t WordLength(std::string_view sql, size_t pos) {
  if (pos >= sql.size() || !IsWordStart(sql[pos])) return 0;
  size_t end = pos + 1;
  while (end < sql.size() && IsWordPart(sql[end])) ++end;
  return end - pos;
}

size_t SkipBlanksAndComments(std::string_view sql, size_t pos) {
  while (pos < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[pos]))) {
      ++pos;
    } else if (sql[pos] != '\'' && sql[pos] != '"' && QuotedOrCommentLength(sql, pos) > 0) {
      pos += QuotedOrCommentLength(sql, pos);
    } else {
      break;
    }
  }
  return pos;
}

}  // namespace tarv::fb
