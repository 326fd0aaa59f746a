// The access-key check of every REST call.
#pragma once

#include <string>
#include <string_view>

namespace tarv::rest {

// True when `sent` and `stored`, both trimmed, are exactly equal (letter case counts). The
// comparison takes the same time wherever the texts differ.
bool KeysMatch(std::string_view sent, std::string_view stored);

}  // namespace tarv::rest
