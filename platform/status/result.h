#ifndef TARV_PLATFORM_STATUS_RESULT_H_
#define TARV_PLATFORM_STATUS_RESULT_H_

#include <cassert>
#include <optional>
#include <utility>

#include "platform/status/status.h"

namespace tarv {

// The value of an operation that succeeded, or the Status of one that failed.
template <class T>
class [[nodiscard]] Result {
 public:
  // Success with `value`.
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts to its Result
  // Failure: `status` must not be OK.
  Result(Status status) : status_(std::move(status)) { assert(!status_.ok()); }  // NOLINT

  bool ok() const { return value_.has_value(); }
  // OK on success.
  const Status& status() const { return status_; }

  // The value; only on success.
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  const T* operator->() const { return &*value_; }

  // The value on success, otherwise `fallback`.
  T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace tarv

#endif  // TARV_PLATFORM_STATUS_RESULT_H_
