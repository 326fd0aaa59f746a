#ifndef TARV_TESTS_SERVICE_BUILDERS_SEEDED_COMPANY_H_
#define TARV_TESTS_SERVICE_BUILDERS_SEEDED_COMPANY_H_

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fixtures/testing/test_company.h"
#include "tests/service/builders/company_session.h"

namespace tarv::service::builders {

// One test company shared by the tests of a suite, with the rows the
// builders' cases need beyond the common seed:
//   - kit 6 gets two pictures (9006 first), an alternate key and free field
//     values with the list left unchosen, and notes holding "&", "<", ">";
//   - quote 502's description holds markup characters and a double quote;
//   - purchase 790 buys article 8, renamed "Taladro & broca <3/8>", and
//     article 1.
class SeededCompanyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  static CompanySession& session() { return *session_; }
  static Builders& builders() { return session_->builders(); }

  // The Base64 text of a stored picture, read directly.
  static std::string StoredPictureBase64(int imagen_articulo_id);

 private:
  static std::unique_ptr<fixture::TestCompany> company_;
  static std::unique_ptr<CompanySession> session_;
};

}  // namespace tarv::service::builders

#endif  // TARV_TESTS_SERVICE_BUILDERS_SEEDED_COMPANY_H_
