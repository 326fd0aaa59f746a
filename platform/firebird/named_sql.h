#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarv::fb {

// SQL text with its ":NAME" parameters replaced by "?".
struct NamedSql {
  std::string sql;
  // The parameter name of each "?", in order, as written in the text.
  std::vector<std::string> names;
};

// Replaces each ":NAME" outside string literals ('...'), quoted names ("...") and comments (-- to
// the end of the line, /* ... */) by "?". A colon not followed by a name is kept. In an EXECUTE
// BLOCK only the input parameter list holds parameters ("(X INTEGER = :X)"); the ":NAME" of its
// body name the block's own variables and stay.
NamedSql RewriteNamedParameters(std::string_view sql);

}  // namespace tarv::fb
