#include "platform/status/status.h"

namespace tarv {

Status Status::WithPrefix(std::string_view prefix) const {
  if (ok()) return *this;
  Status prefixed = *this;
  prefixed.message_ = std::string(prefix) + message_;
  return prefixed;
}

}  // namespace tarv
