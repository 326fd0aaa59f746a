#include "platform/firebird/script_runner.h"

#include <cctype>
#include <sstream>

#include "platform/firebird/ascii_case.h"
#include "platform/firebird/sql_lexer.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

// The new terminator when `statement` is "SET TERM <terminator>" (any letter case), else "".
std::string SetTermTerminator(const std::string& statement) {
  std::istringstream words(statement);
  std::string set, term, terminator, more;
  words >> set >> term >> terminator;
  if (!EqualsIgnoringCase(set, "SET") || !EqualsIgnoringCase(term, "TERM") || terminator.empty() || words >> more) {
    return {};
  }
  return terminator;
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

    if (const std::string new_terminator = SetTermTerminator(statement); !new_terminator.empty()) {
      terminator = new_terminator;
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
