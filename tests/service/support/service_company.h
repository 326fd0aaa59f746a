// A company database ready for the service, and a program folder that points at it.
#ifndef TARV_TESTS_SERVICE_SUPPORT_SERVICE_COMPANY_H_
#define TARV_TESTS_SERVICE_SUPPORT_SERVICE_COMPANY_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/testing/test_company.h"
#include "platform/firebird/date_time.h"

namespace tarv::service::testing {

// One row of QXTARV_LOGS.
struct LogRow {
  std::string modulo;
  std::string error;
  fb::Timestamp fecha_hora;
};

// A fresh test company brought to the product's schema, and a temporary program folder whose
// Conexion.ini opens it through the server on 127.0.0.1 as SYSDBA. Both go away on destruction.
class ServiceCompany {
 public:
  // The company named by `names`; the program folder named `program_folder` inside a new
  // temporary folder (empty: the temporary folder itself).
  explicit ServiceCompany(const fixture::CompanyNames& names = {},
                          const std::string& program_folder = {});
  ~ServiceCompany();

  ServiceCompany(const ServiceCompany&) = delete;
  ServiceCompany& operator=(const ServiceCompany&) = delete;

  fixture::TestCompany& company() { return company_; }
  const std::filesystem::path& program_folder() const { return program_folder_; }
  std::filesystem::path conexion_ini() const { return program_folder_ / "Conexion.ini"; }
  std::filesystem::path status_file() const { return program_folder_ / "log_conexion.txt"; }

  // The Conexion.ini text that opens the company: LR=R, SERVIDOR `servidor`, DATOS the data folder,
  // EMPRESA `empresa` (the company's file when empty), USUARIO SYSDBA and PASSWD `password`
  // (SYSDBA's own when empty).
  std::string ConexionText(std::string_view servidor = "127.0.0.1", std::string_view empresa = {},
                           std::string_view password = {}) const;
  void WriteConexionIni(const std::string& text) const;

  // Sets the settings row `nombre` of QXTARV_CONFIG, inserting it when missing.
  void SetPrefer(std::string_view nombre, std::string_view valor);

  // Every row of QXTARV_LOGS, oldest first, read through a connection of its own.
  std::vector<LogRow> LogRows();

  // The server's FECHA_SERVIDOR now, as one timestamp.
  fb::Timestamp ServerTime();

 private:
  fixture::TestCompany company_;
  std::filesystem::path program_root_;  // the temporary folder that holds the program folder
  std::filesystem::path program_folder_;
};

// The whole contents of a file; empty when it is missing.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace tarv::service::testing

#endif  // TARV_TESTS_SERVICE_SUPPORT_SERVICE_COMPANY_H_
