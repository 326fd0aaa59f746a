// The bound on the web files beside the service program.
#pragma once

#include <cstddef>

namespace tarv {

// The largest file the REST server hands out from the program's folder (a picture, a style sheet,
// a script). A larger one is not served, and the installation copies none larger.
inline constexpr std::size_t kServedFileLimit = 8 * 1024 * 1024;

}  // namespace tarv
