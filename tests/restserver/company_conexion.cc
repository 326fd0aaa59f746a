/*
 * Writes Conexion.ini into a folder so a REST test can reach its test company. The two-argument
 * form passes the company's own SYSDBA password, and the three-argument form lets a test write a
 * wrong one.
 */
#include "tests/restserver/company_conexion.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace tarv::rest::testing {

void WriteConexionIni(const std::filesystem::path& folder, const fixture::TestCompany& company,
                      std::string_view password) {
  const std::filesystem::path path = folder / "Conexion.ini";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // Set before any text is written, so the password never sits in a file that others can read.
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  file << "[CONEXION]\nLR=R\nSERVIDOR=127.0.0.1\nDATOS=" << company.data_folder_text()
       << "\nEMPRESA=" << company.files().company.filename().string()
       << "\nUSUARIO=" << company.sysdba().user << "\nPASSWD=" << password << "\n";
  file.close();
  // Checked after close, so a failed flush at close throws as well as a failed write.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WriteConexionIni(const std::filesystem::path& folder, const fixture::TestCompany& company) {
  WriteConexionIni(folder, company, company.sysdba().password);
}

}  // namespace tarv::rest::testing
