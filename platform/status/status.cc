#include "platform/status/status.h"

namespace tarv {

Status Status::WithPrefix(std::string_view prefix) const {
  if (ok()) return *this;
  return Status(kind_, std::string(prefix) + message_);
}

}  // namespace tarv
