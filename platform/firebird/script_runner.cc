#include "platform/firebird/script_runner.h"

#include <cctype>
#include <regex>

#include "platform/firebird/sql_lexer.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

// "SET TERM <new terminator>", the terminator statement of isql scripts.
const std::regex& SetTermPattern() {
  static const std::regex pattern(R"(^SET\s+TERM\s+(\S+)$)", std::regex::icase);
  return pattern;
}

std::string TrimmedEnd(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

std::vector<std::string> SplitScript(std::string_view script) {
  std::vector<std::string> statements;
  std::string terminator = ";";
  size_t pos = SkipBlanksAndComments(script, 0);
  while (pos < script.size()) {
    const size_t start = pos;
    while (pos < script.size() && script.compare(pos, terminator.size(), terminator) != 0) {
      const size_t skip = QuotedOrCommentLength(script, pos);
      pos += skip > 0 ? skip : 1;
    }
    const std::string statement = TrimmedEnd(script.substr(start, pos - start));
    pos = SkipBlanksAndComments(script, std::min(pos + terminator.size(), script.size()));

    std::smatch set_term;
    if (std::regex_match(statement, set_term, SetTermPattern())) {
      terminator = set_term[1];
    } else if (!statement.empty()) {
      statements.push_back(statement);
    }
  }
  return statements;
}

void RunScript(Transaction& transaction, std::string_view script) {
  for (const std::string& statement : SplitScript(script)) transaction.ExecuteAsGiven(statement);
}

}  // namespace tarv::fb
