// A test company ready for the general parameters page, and a program folder of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"

namespace tarv::settings::testing {

// A fresh test company at the product's schema, the configurator's company connection to it (an ERP
// user with the role USUARIO_MICROSIP and lc_ctype ISO8859_1, as the login opens it) and an empty
// temporary program folder. All go away on destruction.
class SettingsCompany {
 public:
  explicit SettingsCompany(const fixture::CompanyNames& names = {});
  ~SettingsCompany();

  SettingsCompany(const SettingsCompany&) = delete;
  SettingsCompany& operator=(const SettingsCompany&) = delete;

  fixture::TestCompany& company() { return company_; }
  fb::Attachment& erp() { return erp_; }
  const std::filesystem::path& program_folder() const { return program_folder_; }

  // Inserts and commits a settings row (another row of the same name may exist).
  void InsertRow(std::string_view nombre, std::string_view valor);
  // VALOR of every committed row named `nombre`, in CONFIG_ID order.
  std::vector<std::string> CommittedValues(std::string_view nombre);
  // Number of committed settings rows.
  std::int64_t CommittedRowCount();

  // Lists the ERP type `tipo_cliente_id` in QXTARV_TIPOS_CLIENTES with id `id`, committed.
  void ListType(std::int64_t id, std::int64_t tipo_cliente_id);
  // TIPO_CLIENTE_ID of every committed row of QXTARV_TIPOS_CLIENTES, by id (NULL as -1).
  std::vector<std::int64_t> CommittedTypes();

 private:
  // Runs `sql` on a SYSDBA connection of its own with the parameters `bind` sets, passes each row
  // of a SELECT to `read_row`, and commits.
  void Run(std::string_view sql, const std::function<void(fb::Statement&)>& bind,
           const std::function<void(const fb::Statement&)>& read_row = {});

  fixture::TestCompany company_;
  fb::Attachment erp_;
  std::filesystem::path program_folder_;
};

// The whole contents of a file; empty when it is missing.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace tarv::settings::testing
