// The page every path that is neither a REST call nor a served file gets.
#pragma once

#include <string>

namespace tarv::rest {

// The index page's lines joined by line breaks (UTF-8).
const std::string& IndexPageText();

}  // namespace tarv::rest
