/*
 * Gives schema tests a company database they can install into and inspect. The constructor can
 * install the current product schema first, then opens one SYSDBA attachment. Execute, the query
 * helpers and the installer all reuse that attachment, and each call runs in a short transaction
 * of its own. All the query helpers go through ReadQuery, which fetches the first row and lets a
 * lambda read column 0 by its name. ProductSchemaUpTo trims the product plan to an earlier
 * version, and InstallSchema runs the installer with a plan and turns a failed status into an
 * exception.
 */
#include "tests/configurator/schema/schema_test_company.h"

#include <stdexcept>

#include "configurator/schema/schema_installer.h"
#include "fixtures/erp_accounts.h"
#include "fixtures/testing/product_schema_template.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::schema::testing {
namespace {

// Runs a query as `attachment` and hands the name of its first column and the open statement, on
// its first row when there is one, to `read`.
template <typename Read>
auto ReadQuery(fb::Attachment& attachment, std::string_view sql, Read read) {
  // Read-only, because the helpers only read. The transaction ends with this call, so `read` must
  // copy out everything it returns.
  fb::Transaction transaction(attachment, {.read_only = true});
  transaction.Start();
  fb::Statement query(transaction, sql);
  query.Open();
  // The first row is fetched here, so every reader gets has_row. QueryTexts goes on calling Fetch
  // for the rows after it.
  const bool has_row = query.Fetch();
  // Column 0's name is looked up once, so the readers reach the value by field name.
  return read(query, query.FieldName(0), has_row);
}

}  // namespace

SchemaTestCompany::SchemaTestCompany(Start start) {
  // The install runs on the fixture before sysdba_ exists. kErpOnly skips it and leaves the
  // installer to the test.
  if (start == Start::kCurrentSchema) fixture::InstallProductSchema(company_);
  // One attachment for the object's whole life, shared by Execute, the query helpers and, through
  // sysdba(), the installer.
  sysdba_ = std::make_unique<fb::Attachment>(company_.CompanyAsSysdba());
}

// The connection closes before the data folder goes: members end in reverse order.
SchemaTestCompany::~SchemaTestCompany() = default;

// Each call opens a new attachment that the caller owns, apart from sysdba_.
std::unique_ptr<fb::Attachment> SchemaTestCompany::ConnectAsErpUser() const {
  return std::make_unique<fb::Attachment>(company_.CompanyAs(fixture::kErpSales));
}

void SchemaTestCompany::Execute(std::string_view sql) {
  fb::Transaction transaction(*sysdba_);
  transaction.Start();
  transaction.ExecuteAsGiven(sql);
  // Committed at once, so later queries on any attachment see the change.
  transaction.Commit();
}

std::optional<std::int64_t> SchemaTestCompany::QueryInt(std::string_view sql) {
  return ReadQuery(*sysdba_, sql,
                   [](fb::Statement& query, const std::string& field,
                      bool has_row) -> std::optional<std::int64_t> {
                     // No row and a NULL value both give nullopt, so a caller cannot tell them
                     // apart.
                     if (!has_row || query.IsNull(field)) return std::nullopt;
                     return query.GetInt(field);
                   });
}

std::optional<std::string> SchemaTestCompany::QueryText(std::string_view sql) {
  return ReadQuery(*sysdba_, sql,
                   [](fb::Statement& query, const std::string& field,
                      bool has_row) -> std::optional<std::string> {
                     if (!has_row || query.IsNull(field)) return std::nullopt;
                     return query.GetText(field);
                   });
}

std::vector<std::string> SchemaTestCompany::QueryTexts(std::string_view sql) {
  return ReadQuery(*sysdba_, sql, [](fb::Statement& query, const std::string& field, bool has_row) {
    std::vector<std::string> rows;
    // ReadQuery already fetched the first row, so the loop starts from has_row and fetches only
    // what follows; an empty result gives an empty vector. For three rows it goes push, Fetch
    // true, push, Fetch true, push, Fetch false.
    for (bool more = has_row; more; more = query.Fetch()) rows.push_back(query.GetText(field));
    return rows;
  });
}

SchemaPlan ProductSchemaUpTo(int last) {
  SchemaPlan plan = ProductSchema();
  // Keeps the steps numbered up to and including `last`. With steps 1 to 5 and last 3, steps 1, 2
  // and 3 remain.
  std::erase_if(plan.steps, [last](const SchemaStep& step) { return step.number > last; });
  return plan;
}

void InstallSchema(SchemaTestCompany& company, const SchemaPlan& plan) {
  const Status installed = SchemaInstaller(company.sysdba(), plan).VerificaTabla();
  if (!installed.ok()) {
    // The message names the failed step first, then gives the status's own message on the next
    // line.
    throw std::runtime_error(StepFailureMessage(FailedStepOf(installed)) + "\n" +
                             installed.message());
  }
}

}  // namespace tarv::schema::testing
