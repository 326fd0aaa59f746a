/*
 * Opens the test company and starts its read transaction; the builders' restart callback counts
 * each restart and rolls back an active read before starting it again. Execute commits SQL in its
 * own transaction.
 */
#include "tests/service/builders/company_session.h"

#include "platform/firebird/statement.h"

namespace tarv::service::builders {

CompanySession::CompanySession(const fixture::TestCompany& company)
    : attachment_(company.CompanyAsSysdba()), read_(attachment_), builders_(read_, [this] {
        ++restarts_;
        if (read_.IsActive()) read_.Rollback();
        read_.Start();
      }) {
  read_.Start();
}

void CompanySession::Execute(std::string_view sql) {
  fb::Transaction write(attachment_);
  write.Start();
  write.ExecuteAsGiven(sql);
  write.Commit();
}

}  // namespace tarv::service::builders
