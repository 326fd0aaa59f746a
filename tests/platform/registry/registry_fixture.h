// What the registry's tests share: a registry file of their own and the failures they expect.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/testing/scratch_folder.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_error.h"

namespace tarv::registry::testing {

inline constexpr RootKey kMachine = RootKey::kLocalMachine;

// The message of the RegistryError that `action` throws; empty when it throws none.
inline std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RegistryError& failure) {
    return failure.what();
  }
  return {};
}

// A registry kept in "registry.reg" of a scratch folder, which goes away with the test.
class RegistryFixture : public ::testing::Test {
 protected:
  fixture::ScratchFolder folder_;
  std::string file_ = folder_.PathOf("registry.reg");
  Registry registry_{file_};
};

}  // namespace tarv::registry::testing
