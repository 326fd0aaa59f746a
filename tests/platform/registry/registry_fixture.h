// What the registry's tests share: a registry file of their own and the failures they expect.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fixtures/testing/scratch_folder.h"
#include "platform/registry/registry.h"
#include "platform/status/result.h"

namespace tarv::registry::testing {

inline constexpr RootKey kMachine = RootKey::kLocalMachine;

// The message of `status`, a failure of the registry's one kind; empty for success.
inline std::string FailureOf(const Status& status) {
  if (!status.ok()) {
    EXPECT_EQ(status.kind(), Status::Kind::kFailed) << status.message();
  }
  return status.message();
}
template <class T>
std::string FailureOf(const Result<T>& result) {
  return FailureOf(result.status());
}

// A change that must succeed.
inline void Ok(const Status& status) { EXPECT_TRUE(status.ok()) << status.message(); }

// The value of a read that must succeed; `otherwise` when it failed.
template <class T>
T ValueOf(Result<T> result, T otherwise = T()) {
  EXPECT_TRUE(result.ok()) << result.status().message();
  return result.ok() ? std::move(result).value() : std::move(otherwise);
}
inline RegistryData ValueOf(Result<RegistryData> result) {
  return ValueOf<RegistryData>(std::move(result), RegistryData("(falló)"));
}

// A registry kept in "registry.reg" of a scratch folder, which goes away with the test.
class RegistryFixture : public ::testing::Test {
 protected:
  fixture::ScratchFolder folder_;
  std::string file_ = folder_.PathOf("registry.reg");
  Registry registry_{file_};
};

}  // namespace tarv::registry::testing
