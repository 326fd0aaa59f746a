// Checks of the Status an installation step returns, for its tests.
#ifndef TARV_TESTS_SERVICE_SUPPORT_STATUS_CHECKS_H_
#define TARV_TESTS_SERVICE_SUPPORT_STATUS_CHECKS_H_

#include <gtest/gtest.h>

#include <string_view>

#include "platform/status/status.h"

namespace tarv::service::testing {

// Success; otherwise the failure's message.
inline ::testing::AssertionResult IsOk(const Status& status) {
  if (status.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed: " << status.message();
}

// A failure of `kind` saying exactly `message`; otherwise what it was.
inline ::testing::AssertionResult FailedWith(const Status& status, Status::Kind kind,
                                             std::string_view message) {
  if (status.kind() == kind && status.message() == message) return ::testing::AssertionSuccess();
  if (status.ok()) return ::testing::AssertionFailure() << "succeeded, expected: " << message;
  return ::testing::AssertionFailure()
         << "kind " << KindName(status.kind()) << ", said: " << status.message() << "\nexpected "
         << KindName(kind) << ": " << message;
}

// A failure of kind kFailed saying exactly `message`; otherwise what it was.
inline ::testing::AssertionResult FailedWith(const Status& status, std::string_view message) {
  return FailedWith(status, Status::Kind::kFailed, message);
}

// A refusal (kind kRefused) saying exactly `message`; otherwise what it was.
inline ::testing::AssertionResult RefusedWith(const Status& status, std::string_view message) {
  return FailedWith(status, Status::Kind::kRefused, message);
}

}  // namespace tarv::service::testing

#endif  // TARV_TESTS_SERVICE_SUPPORT_STATUS_CHECKS_H_
