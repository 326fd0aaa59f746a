// The Conexion.ini that a REST test writes beside its program to reach a test company.
#pragma once

#include <filesystem>
#include <string_view>

#include "fixtures/testing/test_company.h"

namespace tarv::rest::testing {

// Writes "<folder>/Conexion.ini" naming the company database of `company` on the local server
// (SERVIDOR 127.0.0.1, LR=R) with SYSDBA's user and `password`. The file is made readable by its
// owner alone before the password goes in. Throws std::runtime_error when it cannot be written.
void WriteConexionIni(const std::filesystem::path& folder, const fixture::TestCompany& company,
                      std::string_view password);

// The same with SYSDBA's own password: a Conexion.ini that connects.
void WriteConexionIni(const std::filesystem::path& folder, const fixture::TestCompany& company);

}  // namespace tarv::rest::testing
