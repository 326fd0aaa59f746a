/*
 * Prepares a company database and a program folder for the service under test. The constructor
 * checks the schema through SchemaInstaller and fails by throwing. It then makes a fresh temporary
 * folder and writes a Conexion.ini that points at the company. SetPrefer, LogRows and ServerTime
 * each open their own SYSDBA attachment and transaction and commit before returning. Their changes
 * are therefore visible to the service, and they read what the service has committed. The
 * destructor removes the whole temporary root.
 */
#include "tests/service/support/service_company.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "configurator/schema/schema_installer.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::service::testing {

ServiceCompany::ServiceCompany(const fixture::CompanyNames& names,
                               const std::string& program_folder)
    : company_(names) {
  {
    // The attachment lives only in this block, so it is closed before the folder work starts.
    fb::Attachment company(company_.CompanyAsSysdba());
    const schema::SchemaCheckResult result = schema::SchemaInstaller(company).VerificaTabla();
    // Throwing here stops construction, so the destructor never runs; that is harmless because no
    // temporary folder exists yet.
    if (!result.ok) throw std::runtime_error("schema: " + result.message + " " + result.cause);
  }
  // mkdtemp rewrites the XXXXXX in place with a unique suffix and creates the folder, so pattern
  // then holds the real path.
  char pattern[] = "/tmp/tarv-service-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary program folder");
  program_root_ = pattern;
  // For example, "app" gives /tmp/tarv-service-XXXXXX/app with the suffix filled in. The root, not
  // this folder, is what gets removed.
  program_folder_ = program_folder.empty() ? program_root_ : program_root_ / program_folder;
  std::filesystem::create_directories(program_folder_);
  WriteConexionIni(ConexionText());
}

ServiceCompany::~ServiceCompany() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(program_root_, ignored);
}

std::string ServiceCompany::ConexionText(std::string_view servidor, std::string_view empresa,
                                         std::string_view password) const {
  std::string text = "[CONEXION]\n";
  // An empty password selects SYSDBA's own, so tests can write a wrong one without knowing the
  // real one.
  text +=
      "PASSWD=" + (password.empty() ? company_.sysdba().password : std::string(password)) + "\n";
  text += "Usuario=" + company_.sysdba().user + "\n";
  text += "Servidor=" + std::string(servidor) + "\n";
  text += "Datos=" + company_.data_folder_text() + "\n";
  text += "TipoConexion=TCP\n";
  // An empty empresa names the company's own file, for example company "demo" gives
  // "Empresa=demo.fdb".
  text += "Empresa=" +
          (empresa.empty() ? std::string(company_.company_name()) + ".fdb" : std::string(empresa)) +
          "\n";
  text += "LR=R\n";
  return text;
}

void ServiceCompany::WriteConexionIni(const std::string& text) const {
  // Binary mode writes the "\n" endings unchanged, and trunc replaces any earlier contents.
  std::ofstream out(conexion_ini(), std::ios::binary | std::ios::trunc);
  out << text;
  // Checked after writing, so both a failed open and a failed write throw.
  if (!out) throw std::runtime_error("cannot write Conexion.ini");
}

void ServiceCompany::SetPrefer(std::string_view nombre, std::string_view valor) {
  fb::Attachment company(company_.CompanyAsSysdba());
  fb::Transaction transaction(company);
  transaction.Start();
  fb::Statement update(transaction,
                       "UPDATE QXTARV_CONFIG SET VALOR = :VALOR WHERE NOMBRE = :NOMBRE");
  update.SetText("NOMBRE", nombre);
  update.SetText("VALOR", valor);
  update.Execute();
  // No row matched the name, so it is inserted with CONFIG_ID -1 in the same transaction. The
  // commit then makes the update or the insert visible as one change.
  if (update.AffectedRows() == 0) {
    fb::Statement insert(
        transaction,
        "INSERT INTO QXTARV_CONFIG (CONFIG_ID, NOMBRE, VALOR) VALUES (-1, :NOMBRE, :VALOR)");
    insert.SetText("NOMBRE", nombre);
    insert.SetText("VALOR", valor);
    insert.Execute();
  }
  transaction.Commit();
}

std::vector<LogRow> ServiceCompany::LogRows() {
  fb::Attachment company(company_.CompanyAsSysdba());
  fb::Transaction transaction(company);
  transaction.Start();
  // Rows come back ordered by LOG_ID.
  fb::Statement select(transaction,
                       "SELECT MODULO, ERROR, FECHA_HORA FROM QXTARV_LOGS ORDER BY LOG_ID");
  select.Open();
  std::vector<LogRow> rows;
  while (select.Fetch()) {
    rows.push_back(
        {select.GetText("MODULO"), select.GetText("ERROR"), select.GetTimestamp("FECHA_HORA")});
  }
  select.Close();
  transaction.Commit();
  return rows;
}

fb::Timestamp ServiceCompany::ServerTime() {
  fb::Attachment company(company_.CompanyAsSysdba());
  fb::Transaction transaction(company);
  transaction.Start();
  fb::Statement select(transaction, "SELECT A.FECHA, A.HORA FROM FECHA_SERVIDOR A");
  select.Open();
  // An empty FECHA_SERVIDOR throws rather than returning a default timestamp.
  if (!select.Fetch()) throw std::runtime_error("FECHA_SERVIDOR has no row");
  // The server keeps date and time in separate columns; they are joined into one value for
  // comparison with FECHA_HORA.
  const fb::Timestamp now{select.GetDate("FECHA"), select.GetTime("HORA")};
  select.Close();
  transaction.Commit();
  return now;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // When the file is missing, the stream has nothing to give, so the result is an empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarv::service::testing
