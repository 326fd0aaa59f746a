/*
 * Builds Error values: the kind of a failure comes from the first row of kCodeKinds whose code the
 * status vector holds, and one fixed error stands for calls on a connection already lost.
 */
#include "platform/firebird/error.h"

#include <algorithm>

namespace tarv::fb {

tarv::Status::Kind KindOfCodes(const std::vector<std::int64_t>& codes) {
  // The table's order decides, not the order of the codes: codes {kNetworkError, kDeadlock} give
  // kBusy because the deadlock row comes first.
  for (const CodeKind& row : kCodeKinds) {
    if (std::find(codes.begin(), codes.end(), row.code) != codes.end()) return row.kind;
  }
  return tarv::Status::Kind::kFailed;
}

Error::Error(const std::string& message, std::vector<std::int64_t> codes, std::string unique_index)
    : Failure(tarv::Status(KindOfCodes(codes), message)),
      codes_(std::move(codes)),
      unique_index_(std::move(unique_index)) {}

bool Error::HasCode(std::int64_t code) const {
  return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

Error ConnectionLostError() {
  return Error("The connection to the database is lost.", {error_code::kAttachmentShutdown});
}

}  // namespace tarv::fb
