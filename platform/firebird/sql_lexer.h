#pragma once

#include <cstddef>
#include <string_view>

namespace tarv::fb {

// Length of the string literal ('...'), quoted name ("...") or comment (-- to the end of the line,
// /* ... */) that starts at sql[pos], or 0 when none starts there. An unterminated one runs to the
// end of the text. Inside these, neither parameters nor statement terminators count.
size_t QuotedOrCommentLength(std::string_view sql, size_t pos);

// Length of the unquoted name or keyword that starts at sql[pos] (a letter or "_", then letters,
// digits, "_" and "$"), or 0 when none starts there. The caller starts it on a word boundary.
size_t WordLength(std::string_view sql, size_t pos);

// Position of the first character at or after `pos` that is neither white space nor part of a
// comment.
size_t SkipBlanksAndComments(std::string_view sql, size_t pos);

}  // namespace tarv::fb
