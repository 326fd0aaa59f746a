#ifndef TARV_PLATFORM_STATUS_RESULT_H_
#define TARV_PLATFORM_STATUS_RESULT_H_

#include <optional>
#include <utility>

#include "platform/status/status.h"

namespace tarv {

// The value of an operation that succeeded, or the Status of one that failed.
//
// Its misuses are checked in every build and end the process with a message naming the failure
// (ProgrammingError): a Result made from a successful Status, which would be neither a value nor a
// failure, and reading the value of a failure. Ask ok() first, or use value_or().
template <class T>
class [[nodiscard]] Result {
 public:
  // Success with `value`.
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts to its Result
  // Failure: `status` must not be OK.
  Result(Status status) : status_(std::move(status)) {  // NOLINT: a failure converts too
    if (status_.ok()) ProgrammingError("a Result made from a successful Status");
  }

  bool ok() const { return value_.has_value(); }
  // OK on success.
  const Status& status() const { return status_; }

  // The value; only on success.
  const T& value() const& { return Checked(); }
  T& value() & { return Checked(); }
  T&& value() && { return std::move(Checked()); }
  const T& operator*() const& { return Checked(); }
  const T* operator->() const { return &Checked(); }

  // The value on success, otherwise `fallback`.
  T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

 private:
  const T& Checked() const {
    if (!ok()) ProgrammingError("the value of a failed Result read", status_);
    return *value_;
  }
  T& Checked() {
    if (!ok()) ProgrammingError("the value of a failed Result read", status_);
    return *value_;
  }

  std::optional<T> value_;
  Status status_;
};

}  // namespace tarv

#endif  // TARV_PLATFORM_STATUS_RESULT_H_
