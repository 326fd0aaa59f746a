#include "restserver/writers/write_failure.h"

#include "platform/firebird/error.h"

namespace tarv::rest {

bool IsBusyFailure(const std::exception& failure) {
  const auto* database = dynamic_cast<const fb::Error*>(&failure);
  return database != nullptr && database->IsDeadlockOrLockConflict();
}

std::string FailureText(const std::exception& failure) {
  return IsBusyFailure(failure) ? kBusyNetworkMessage : failure.what();
}

}  // namespace tarv::rest
