#include "restserver/writers/write_failure.h"

namespace tarv::rest {

std::string FailureText(const Status& failure) {
  return failure.IsBusy() ? kBusyNetworkMessage : failure.message();
}

}  // namespace tarv::rest
