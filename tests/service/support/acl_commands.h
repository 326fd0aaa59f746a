// Setting the access control lists of the installation's test folders with the system's own
// setfacl, as an administrator would.
#ifndef TARV_TESTS_SERVICE_SUPPORT_ACL_COMMANDS_H_
#define TARV_TESTS_SERVICE_SUPPORT_ACL_COMMANDS_H_

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace tarv::service::testing {

// Runs setfacl with `options` (one or more, as typed) on `path`; the test fails when it fails.
inline void Setfacl(const std::string& options, const std::filesystem::path& path) {
  const std::string command = "setfacl " + options + " '" + path.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace tarv::service::testing

#endif  // TARV_TESTS_SERVICE_SUPPORT_ACL_COMMANDS_H_
