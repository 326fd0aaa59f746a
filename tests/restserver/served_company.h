// A test company served by a REST server of the test's own: the company at the product's schema
// version with its access key, and the program folder beside it.
#pragma once

#include <string>
#include <string_view>

#include "fixtures/testing/test_company.h"
#include "restserver/rest_host.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest::testing {

class ServedCompany {
 public:
  // The company's `Key` setting is `key`; the folder holds the program file, puerto.txt with a free
  // loopback port and a Conexion.ini that names the company.
  explicit ServedCompany(std::string_view key);

  const fixture::TestCompany& company() const { return company_; }
  const ScratchFolder& folder() const { return folder_; }

  // The host options of a server of this folder on 127.0.0.1.
  RestHost::Options HostOptions() const;

  // Column V of the first row of `sql`, committed data only; "<none>" without a row.
  std::string Value(const std::string& sql) const;

 private:
  fixture::TestCompany company_;
  ScratchFolder folder_;
};

}  // namespace tarv::rest::testing
