#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarv::fb {

class Transaction;

// Splits a schema script into its statements. Statements end with the current terminator, ";" at first;
// "SET TERM <t> <current terminator>" changes it (so a trigger or procedure body with ";" inside stays
// whole) and is not a statement itself. Terminators inside string literals, quoted names and comments do
// not count. Comments and blank lines between statements are dropped; text after the last terminator
// counts as a statement when it holds more than blanks and comments. Statements come back trimmed,
// without their terminator.
std::vector<std::string> SplitScript(std::string_view script);

// Runs each statement of SplitScript(script) as given (Transaction::ExecuteAsGiven) in `transaction`,
// in order, stopping at the first failure (which throws Error). Nothing is committed: the caller commits
// or rolls back.
void RunScript(Transaction& transaction, std::string_view script);

}  // namespace tarv::fb
