/*
 * Shapes a write failure's reply text; a busy failure keeps neither its own message nor a prefix.
 */
#include "restserver/writers/write_failure.h"

namespace tarv::rest {

std::string FailureText(const Status& failure) {
  return failure.IsBusy() ? kBusyNetworkMessage : failure.message();
}

Status WithPrefixUnlessBusy(const Status& failure, std::string_view prefix) {
  return failure.IsBusy() ? failure : failure.WithPrefix(prefix);
}

}  // namespace tarv::rest
