#pragma once

#include <string_view>

namespace tarv::https {

// True when `url` starts with "https://" (the scheme in any letter case): the only addresses an
// HttpsClient posts to, so that nothing it sends, such as an access key, travels in clear.
bool IsHttpsAddress(std::string_view url);

}  // namespace tarv::https
