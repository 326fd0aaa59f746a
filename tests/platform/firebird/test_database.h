#pragma once

#include <string>

#include "platform/firebird/attachment.h"
#include "platform/firebird/connection_params.h"

namespace tarv::fb::testing {

// The server's administrator account, from ISC_USER and ISC_PASSWORD (the test fails without them).
std::string AdminUser();
std::string AdminPassword();

// A fresh, empty database made through the server on 127.0.0.1 in a folder of its own, dropped
// (with the folder) at the end of the test. Character set ISO8859_1.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();

  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // The file's path on this machine, and its folder.
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

  // Through the server on 127.0.0.1, as the administrator, lc_ctype ISO8859_1.
  ConnectionParams Params() const;

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace tarv::fb::testing
