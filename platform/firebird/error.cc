#include "platform/firebird/error.h"

#include <algorithm>
#include <initializer_list>

namespace tarv::fb {
namespace {

bool Contains(const std::vector<std::int64_t>& codes, std::int64_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool AnyOf(const std::vector<std::int64_t>& codes, std::initializer_list<std::int64_t> wanted) {
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](std::int64_t code) { return Contains(codes, code); });
}

bool IsBusy(const std::vector<std::int64_t>& codes) {
  return AnyOf(codes, {error_code::kDeadlock, error_code::kLockConflict,
                       error_code::kUpdateConflict, error_code::kLockTimeout});
}

bool IsLost(const std::vector<std::int64_t>& codes) {
  return AnyOf(codes,
               {error_code::kAttachmentShutdown, error_code::kShutdown, error_code::kConnectionLost,
                error_code::kNetworkError, error_code::kNetworkRead, error_code::kNetworkWrite,
                error_code::kLostDbConnection});
}

tarv::Status::Kind KindOf(const std::vector<std::int64_t>& codes) {
  if (IsBusy(codes)) return tarv::Status::Kind::kBusy;
  if (IsLost(codes)) return tarv::Status::Kind::kConnectionLost;
  if (Contains(codes, error_code::kTableUnknown)) return tarv::Status::Kind::kMissingTable;
  return tarv::Status::Kind::kFailed;
}

}  // namespace

Error::Error(const std::string& message, std::vector<std::int64_t> codes, std::string unique_index)
    : Failure(tarv::Status(KindOf(codes), message)),
      codes_(std::move(codes)),
      unique_index_(std::move(unique_index)) {}

bool Error::HasCode(std::int64_t code) const { return Contains(codes_, code); }

bool Error::IsDeadlockOrLockConflict() const { return IsBusy(codes_); }

Error ConnectionLostError() {
  return Error("The connection to the database is lost.", {error_code::kAttachmentShutdown});
}

bool Error::IsConnectionLost() const { return IsLost(codes_); }

}  // namespace tarv::fb
