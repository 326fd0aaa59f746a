/*
 * Provides the SettingsCompany fixture: a test company brought to the product schema, the ERP
 * connection the page uses, and a temporary program folder. Rows are inserted and read back
 * through Run. Run uses its own SYSDBA attachment and transaction for each call and commits, so
 * what a test inserts is committed data when the page reads it, and what it reads back is only
 * what the page committed.
 */
#include "tests/configurator/settings/settings_company.h"

#include <stdlib.h>

#include <stdexcept>

#include "fixtures/erp_accounts.h"
#include "fixtures/testing/product_schema_template.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/ini/local_file_system.h"

namespace tarv::settings::testing {
namespace {

// Brings the company to the product's schema before anything connects to it.
fixture::TestCompany& WithProductSchema(fixture::TestCompany& company) {
  // Runs from erp_'s initializer, so the schema is installed before CompanyAs connects; this
  // depends on company_ being declared before erp_.
  fixture::InstallProductSchema(company);
  return company;
}

}  // namespace

SettingsCompany::SettingsCompany(const fixture::CompanyNames& names)
    : company_(names), erp_(WithProductSchema(company_).CompanyAs(fixture::kErpAdmin)) {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. Throwing means
  // no test runs without a folder.
  char pattern[] = "/tmp/tarv-settings-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary program folder");
  program_folder_ = pattern;
}

SettingsCompany::~SettingsCompany() {
  // The destructor body runs before the members are destroyed, so the ERP connection closes while
  // company_ still exists.
  erp_.Disconnect();
  // The error_code overload keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(program_folder_, ignored);
}

void SettingsCompany::Run(std::string_view sql, const std::function<void(fb::Statement&)>& bind,
                          const std::function<void(const fb::Statement&)>& read_row) {
  fb::Attachment sysdba(company_.CompanyAsSysdba());
  fb::Transaction transaction(sysdba);
  transaction.Start();
  {
    fb::Statement statement(transaction, sql);
    bind(statement);
    // An empty read_row marks a statement without rows, such as an INSERT, which is executed
    // instead of opened.
    if (read_row) {
      statement.Open();
      while (statement.Fetch()) read_row(statement);
    } else {
      statement.Execute();
    }
  }
  transaction.Commit();
}

void SettingsCompany::InsertRow(std::string_view nombre, std::string_view valor) {
  Run("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, :NOMBRE, :VALOR)",
      [&](fb::Statement& insert) {
        insert.SetText("NOMBRE", nombre);
        insert.SetText("VALOR", valor);
      });
}

std::vector<std::string> SettingsCompany::CommittedValues(std::string_view nombre) {
  std::vector<std::string> values;
  Run(
      "SELECT VALOR FROM QXTARV_CONFIG WHERE NOMBRE = :NOMBRE ORDER BY CONFIG_ID",
      [&](fb::Statement& select) { select.SetText("NOMBRE", nombre); },
      [&](const fb::Statement& row) { values.push_back(row.GetText("VALOR")); });
  return values;
}

std::int64_t SettingsCompany::CommittedRowCount() {
  std::int64_t count = 0;
  // COUNT(*) always returns one row, so count is set exactly once.
  Run(
      "SELECT COUNT(*) AS N FROM QXTARV_CONFIG", [](fb::Statement&) {},
      [&](const fb::Statement& row) { count = row.GetInt("N"); });
  return count;
}

void SettingsCompany::ListType(std::int64_t id, std::int64_t tipo_cliente_id) {
  Run("INSERT INTO QXTARV_TIPOS_CLIENTES (QXTARV_TIPO_CLIENTE_ID, TIPO_CLIENTE_ID) VALUES (:ID, :TIPO)",
      [&](fb::Statement& insert) {
        insert.SetInt("ID", id);
        insert.SetInt("TIPO", tipo_cliente_id);
      });
}

std::vector<std::int64_t> SettingsCompany::CommittedTypes() {
  std::vector<std::int64_t> types;
  Run(
      "SELECT COALESCE(TIPO_CLIENTE_ID, -1) AS TIPO FROM QXTARV_TIPOS_CLIENTES ORDER BY QXTARV_TIPO_CLIENTE_ID",
      [](fb::Statement&) {},
      [&](const fb::Statement& row) { types.push_back(row.GetInt("TIPO")); });
  return types;
}

std::string ReadFile(const std::filesystem::path& path) {
  // A missing file gives an empty string, not an error.
  return ini::LocalFileSystem().ReadFile(path.string()).value_or("");
}

}  // namespace tarv::settings::testing
