#include "tests/configurator/settings/settings_company.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fixtures/erp_accounts.h"
#include "fixtures/testing/product_schema_template.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::settings::testing {
namespace {

// Brings the company to the product's schema before anything connects to it.
fixture::TestCompany& WithProductSchema(fixture::TestCompany& company) {
  fixture::InstallProductSchema(company);
  return company;
}

}  // namespace

SettingsCompany::SettingsCompany() : erp_(WithProductSchema(company_).CompanyAs(fixture::kErpAdmin)) {
  char pattern[] = "/tmp/tarv-settings-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary program folder");
  program_folder_ = pattern;
}

SettingsCompany::~SettingsCompany() {
  erp_.Disconnect();
  std::error_code ignored;
  std::filesystem::remove_all(program_folder_, ignored);
}

void SettingsCompany::Execute(std::string_view sql, const std::function<void(fb::Statement&)>& bind) {
  fb::Attachment sysdba(company_.CompanyAsSysdba());
  fb::Transaction transaction(sysdba);
  transaction.Start();
  {
    fb::Statement statement(transaction, sql);
    bind(statement);
    statement.Execute();
  }
  transaction.Commit();
}

void SettingsCompany::InsertRow(std::string_view nombre, std::string_view valor) {
  Execute("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, :NOMBRE, :VALOR)",
          [&](fb::Statement& insert) {
            insert.SetText("NOMBRE", nombre);
            insert.SetText("VALOR", valor);
          });
}

std::vector<std::string> SettingsCompany::CommittedValues(std::string_view nombre) {
  fb::Attachment sysdba(company_.CompanyAsSysdba());
  fb::Transaction transaction(sysdba);
  transaction.Start();
  std::vector<std::string> values;
  {
    fb::Statement select(transaction, "SELECT VALOR FROM QXTARV_CONFIG WHERE NOMBRE = :NOMBRE ORDER BY CONFIG_ID");
    select.SetText("NOMBRE", nombre);
    select.Open();
    while (select.Fetch()) values.push_back(select.GetText("VALOR"));
  }
  transaction.Commit();
  return values;
}

std::int64_t SettingsCompany::CommittedRowCount() {
  fb::Attachment sysdba(company_.CompanyAsSysdba());
  fb::Transaction transaction(sysdba);
  transaction.Start();
  std::int64_t count = 0;
  {
    fb::Statement select(transaction, "SELECT COUNT(*) AS N FROM QXTARV_CONFIG");
    select.Open();
    if (select.Fetch()) count = select.GetInt("N");
  }
  transaction.Commit();
  return count;
}

void SettingsCompany::ListType(std::int64_t id, std::int64_t tipo_cliente_id) {
  Execute("INSERT INTO QXTARV_TIPOS_CLIENTES (QXTARV_TIPO_CLIENTE_ID, TIPO_CLIENTE_ID) VALUES (:ID, :TIPO)",
          [&](fb::Statement& insert) {
            insert.SetInt("ID", id);
            insert.SetInt("TIPO", tipo_cliente_id);
          });
}

std::vector<std::int64_t> SettingsCompany::CommittedTypes() {
  fb::Attachment sysdba(company_.CompanyAsSysdba());
  fb::Transaction transaction(sysdba);
  transaction.Start();
  std::vector<std::int64_t> types;
  {
    fb::Statement select(transaction,
                         "SELECT COALESCE(TIPO_CLIENTE_ID, -1) AS TIPO FROM QXTARV_TIPOS_CLIENTES "
                         "ORDER BY QXTARV_TIPO_CLIENTE_ID");
    select.Open();
    while (select.Fetch()) types.push_back(select.GetInt("TIPO"));
  }
  transaction.Commit();
  return types;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarv::settings::testing
