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

Error ConnectionLostError() {
  return Error("The connection to the database is lost.", {error_code::kAttachmentShutdown});
}

bool Error::IsConnectionLost() const {
  return HasCode(error_code::kAttachmentShutdown) || HasCode(error_code::kShutdown) ||
         HasCode(error_code::kConnectionLost) || HasCode(error_code::kNetworkError) ||
         HasCode(error_code::kNetworkRead) || HasCode(error_code::kNetworkWrite) ||
         HasCode(error_code::kLostDbConnection);
}

}  // namespace tarv::fb
