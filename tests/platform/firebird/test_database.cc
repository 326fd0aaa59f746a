/*
 * Makes and removes the throwaway database behind each Firebird test, and supplies the
 * administrator's credentials from the environment.
 */
#include "tests/platform/firebird/test_database.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "platform/firebird/error.h"

namespace tarv::fb::testing {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset or empty variable records a non-fatal test failure and yields an empty string instead
  // of throwing.
  if (value == nullptr || *value == '\0') {
    ADD_FAILURE() << name << " is not set: the tests need the Firebird administrator's account.";
    return {};
  }
  return value;
}

}  // namespace

std::string AdminUser() { return Environment("ISC_USER"); }
std::string AdminPassword() { return Environment("ISC_PASSWORD"); }

TestDatabase::TestDatabase() {
  // mkdtemp replaces the XXXXXX in place, so the name must be a writable array.
  char folder[] = "/tmp/tarv-fb-XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  folder_ = folder;
  path_ = folder_ + "/test.fdb";
  try {
    Attachment attachment;
    attachment.Create(Params());
  } catch (const Error&) {
    std::filesystem::remove_all(
        folder_);  // the destructor does not run for a constructor that throws
    throw;
  }
}

TestDatabase::~TestDatabase() {
  try {
    // The drop needs a connection of its own; a failure is recorded as a test failure because an
    // exception leaving a destructor would end the program.
    Attachment attachment(Params());
    attachment.Drop();
  } catch (const Error& error) {
    ADD_FAILURE() << "the test database could not be dropped: " << error.what();
  }
  // With an error_code, remove_all reports into it instead of throwing.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

ConnectionParams TestDatabase::Params() const {
  ConnectionParams params;
  // The host:path form makes the connection go through the server on the local host.
  params.database = "127.0.0.1:" + path_;
  params.user = AdminUser();
  params.password = AdminPassword();
  params.lc_ctype = "ISO8859_1";
  return params;
}

}  // namespace tarv::fb::testing
