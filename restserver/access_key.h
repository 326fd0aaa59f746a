// The access-key check of every REST call.
#pragma once

#include <string>
#include <string_view>

namespace tarv::rest {

// `text` without the characters of code 32 or below at both ends.
std::string TrimControls(std::string_view text);

// True when `sent` and `stored`, both trimmed, are exactly equal (letter case counts). The
// comparison takes the same time wherever the texts differ.
bool KeysMatch(std::string_view sent, std::string_view stored);

}  // namespace tarv::rest
