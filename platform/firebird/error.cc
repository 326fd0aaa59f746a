#include "platform/firebird/error.h"

#include <algorithm>

namespace tarv::fb {

Error::Error(const std::string& message, std::vector<std::int64_t> codes)
    : std::runtime_error(message), codes_(std::move(codes)) {}

bool Error::HasCode(std::int64_t code) const {
  return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool Error::IsDeadlockOrLockConflict() const {
  return HasCode(error_code::kDeadlock) || HasCode(error_code::kLockConflict) ||
         HasCode(error_code::kUpdateConflict) || HasCode(error_code::kLockTimeout);
}

}  // namespace tarv::fb
