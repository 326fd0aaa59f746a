#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarv::fb {

class Transaction;

// Splits a schema script into its statements. Statements end with the current terminator, ";" at
// first.
//
// A PSQL module definition (CREATE [OR ALTER], ALTER or RECREATE of a TRIGGER, PROCEDURE, FUNCTION
// or PACKAGE, and EXECUTE BLOCK) stays whole although its body holds terminators: once its body has
// begun (its first DECLARE or BEGIN), it ends only at a terminator that follows, with nothing but
// blanks and comments between, the END that closes the body's outermost BEGIN block. CASE ... END
// and the blocks of declared sub-routines nest inside as they do in PSQL. A definition without a
// body (ALTER TRIGGER T INACTIVE, an external routine) ends at its first terminator like any other
// statement.
//
// "SET TERM <t> <current terminator>" changes the terminator and is not a statement itself; scripts
// need it for nothing, but may use it. Terminators and words inside string literals, quoted names
// and comments do not count. Comments and blank lines between statements are dropped; text after
// the last terminator counts as a statement when it holds more than blanks and comments. Statements
// come back trimmed, without their terminator.
std::vector<std::string> SplitScript(std::string_view script);

// Runs each statement of SplitScript(script) as given (Transaction::ExecuteAsGiven) in
// `transaction`, in order, stopping at the first failure (which throws Error). Nothing is
// committed: the caller commits or rolls back.
void RunScript(Transaction& transaction, std::string_view script);

}  // namespace tarv::fb
