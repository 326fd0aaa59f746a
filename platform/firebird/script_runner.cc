#include "platform/firebird/script_runner.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/firebird/ascii_case.h"
#include "platform/firebird/sql_lexer.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

// The objects whose definition carries a PSQL body.
constexpr std::string_view kModuleKinds[] = {"TRIGGER", "PROCEDURE", "FUNCTION", "PACKAGE"};

// Reads the leading words of a statement, upper-cased, passing over blanks and comments.
class LeadingWords {
 public:
  LeadingWords(std::string_view script, size_t pos) : script_(script), pos_(pos) {}

  // The next word, or "" when something other than a word comes next.
  std::string Next() {
    pos_ = SkipBlanksAndComments(script_, pos_);
    const size_t length = WordLength(script_, pos_);
    const std::string word = AsciiUpper(script_.substr(pos_, length));
    pos_ += length;
    return word;
  }

 private:
  std::string_view script_;
  size_t pos_;
};

// Whether the statement at `start` defines a PSQL module: CREATE [OR ALTER], ALTER or RECREATE of a
// trigger, procedure, function or package, or EXECUTE BLOCK.
bool DefinesPsqlModule(std::string_view script, size_t start) {
  LeadingWords words(script, start);
  const std::string verb = words.Next();
  if (verb == "EXECUTE") return words.Next() == "BLOCK";
  if (verb != "CREATE" && verb != "ALTER" && verb != "RECREATE") return false;
  std::string kind = words.Next();
  if (verb == "CREATE" && kind == "OR") {
    if (words.Next() != "ALTER") return false;
    kind = words.Next();
  }
  return std::find(std::begin(kModuleKinds), std::end(kModuleKinds), kind) !=
         std::end(kModuleKinds);
}

// Follows the body of a PSQL module, token by token, to tell whether a terminator ends the
// definition. The body is the declarations and the BEGIN ... END block after AS, and every
// terminator in it belongs to it. Declared sub-routines bring BEGIN ... END blocks of their own
// before the main one, and CASE expressions close with END too, so only an END that closes an
// outermost BEGIN block, followed directly by the terminator, ends the definition.
class PsqlBodyTracker {
 public:
  // Takes the next word outside string literals, quoted names and comments.
  void OnWord(std::string_view word) {
    closed_block_ = false;
    const std::string upper = AsciiUpper(word);
    if (upper == "DECLARE") {
      started_ = true;
    } else if (upper == "BEGIN") {
      started_ = true;
      open_.push_back(Opener::kBegin);
    } else if (upper == "CASE") {
      open_.push_back(Opener::kCase);
    } else if (upper == "END" && !open_.empty()) {
      closed_block_ = open_.size() == 1 && open_.back() == Opener::kBegin;
      open_.pop_back();
    }
  }

  // Takes a string literal, a quoted name or any other character that is neither blank nor in a
  // comment.
  void OnSymbol() { closed_block_ = false; }

  // Whether a terminator met now ends the definition: before the body has begun (a definition
  // without one), or right after the body's closing END.
  bool EndsAtTerminator() const { return !started_ || closed_block_; }

 private:
  enum class Opener { kBegin, kCase };

  bool started_ = false;       // a DECLARE or BEGIN has been read
  bool closed_block_ = false;  // the last token closed an outermost BEGIN block
  std::vector<Opener> open_;   // the blocks and CASE expressions still open, innermost last
};

// Position of the terminator that ends the statement starting at `start`, or the end of the text.
size_t StatementEnd(std::string_view script, size_t start, std::string_view terminator) {
  const bool psql_module = DefinesPsqlModule(script, start);
  PsqlBodyTracker body;
  size_t pos = start;
  while (pos < script.size()) {
    if (script.compare(pos, terminator.size(), terminator) == 0 &&
        (!psql_module || body.EndsAtTerminator())) {
      break;
    }
    if (const size_t skip = QuotedOrCommentLength(script, pos); skip > 0) {
      if (script[pos] == '\'' || script[pos] == '"') body.OnSymbol();  // comments pass unnoticed
      pos += skip;
    } else if (const size_t word = WordLength(script, pos); word > 0) {
      body.OnWord(script.substr(pos, word));
      pos += word;
    } else {
      if (!std::isspace(static_cast<unsigned char>(script[pos]))) body.OnSymbol();
      ++pos;
    }
  }
  return pos;
}

// The new terminator when `statement` is "SET TERM <terminator>" (any letter case), else "".
std::string SetTermTerminator(const std::string& statement) {
  std::istringstream words(statement);
  std::string set, term, terminator, more;
  words >> set >> term >> terminator;
  if (!EqualsIgnoringCase(set, "SET") || !EqualsIgnoringCase(term, "TERM") || terminator.empty() ||
      words >> more) {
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
    const size_t end = StatementEnd(script, pos, terminator);
    const std::string statement = TrimmedEnd(script.substr(pos, end - pos));
    pos = SkipBlanksAndComments(script, std::min(end + terminator.size(), script.size()));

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
