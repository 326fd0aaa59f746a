/*
 * Sets up a test company for a REST server the test runs itself. It installs the product schema,
 * stores the key as the company's Key setting, and fills a scratch folder with the program file, a
 * free port and Conexion.ini. HostOptions points a server at that folder, and Value reads back
 * committed data as SYSDBA.
 */
#include "tests/restserver/served_company.h"

#include "fixtures/testing/product_schema_template.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/restserver/company_conexion.h"

namespace tarv::rest::testing {

ServedCompany::ServedCompany(std::string_view key) {
  fixture::InstallProductSchema(company_);
  company_.ExecuteSql("INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, 'Key', '" +
                      std::string(key) + "')");
  folder_.Write("APITarvQorin", "program");
  folder_.Write("puerto.txt", std::to_string(FreeLoopbackPort()));
  WriteConexionIni(folder_.path(), company_);
}

RestHost::Options ServedCompany::HostOptions() const {
  return RestHost::Options{.program_folder = folder_.path(),
                           .program_file = folder_.path() / "APITarvQorin",
                           .bind_address = "127.0.0.1"};
}

std::string ServedCompany::Value(const std::string& sql) const {
  fb::Attachment erp(company_.CompanyAsSysdba());
  // A transaction of its own, on a fresh attachment, sees only committed rows, not writes still
  // pending elsewhere.
  fb::Transaction tx(erp);
  tx.Start();
  fb::Statement statement(tx, sql);
  statement.Open();
  // Only the first row is fetched; any further rows are ignored.
  return statement.Fetch() ? statement.GetText("V") : "<none>";
}

}  // namespace tarv::rest::testing
