#ifndef TARV_TESTS_SERVICE_BUILDERS_COMPANY_SESSION_H_
#define TARV_TESTS_SERVICE_BUILDERS_COMPANY_SESSION_H_

#include <string_view>

#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "service/builders/builders.h"

namespace tarv::service::builders {

// A connection to a test company as the service holds it: SYSDBA with
// ISO8859_1, an active read transaction, and the builders over it. Counts
// how often the builders restart the read transaction.
class CompanySession {
 public:
  explicit CompanySession(const fixture::TestCompany& company);

  // Runs `sql` (DML or DDL) in a transaction of its own and commits it.
  void Execute(std::string_view sql);

  fb::Attachment& attachment() { return attachment_; }
  fb::Transaction& read() { return read_; }
  Builders& builders() { return builders_; }
  int restarts() const { return restarts_; }

 private:
  fb::Attachment attachment_;
  fb::Transaction read_;
  int restarts_ = 0;
  Builders builders_;
};

// A builder's result as the send cycle logs it: the document's text ("" on failure), with the
// failure's message in `error` ("" on success).
inline std::string TextOf(const Result<std::string>& built, std::string& error) {
  error = built.ok() ? "" : built.status().message();
  return built.value_or("");
}

}  // namespace tarv::service::builders

#endif  // TARV_TESTS_SERVICE_BUILDERS_COMPANY_SESSION_H_
