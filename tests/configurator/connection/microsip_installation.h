#pragma once

#include <functional>
#include <string>
#include <vector>

#include "configurator/connection/company_chooser.h"
#include "configurator/connection/config_qx_file.h"
#include "configurator/connection/main_window_port.h"
#include "fixtures/testing/scratch_folder.h"
#include "fixtures/testing/test_company.h"
#include "platform/ini/file_encoding.h"
#include "platform/ini/local_file_system.h"
#include "platform/registry/registry.h"

namespace tarv::connection::testing {

// The connections of MicrosipInstallation's registry, at their positions in the login's list.
inline constexpr int kIncomplete = 0;  // "Incompleta": no data folder
inline constexpr int kLocal = 1;       // "Local": the test company's folder, local
inline constexpr int kRemote = 2;      // "Remota": the same folder through the server "localhost"
inline constexpr int kNoFolder = 3;    // "Sin carpeta": a data folder that does not exist
inline constexpr const char* kConnectionNames[] = {"Incompleta", "Local", "Remota", "Sin carpeta"};

// A Microsip installation for one test: a fresh test company (System/Config.fdb and DEMO.fdb,
// unless named otherwise), a registry file listing the four connections above, and the program's
// folder for ConfigQX.ini.
struct MicrosipInstallation {
  // The company named by `names`; the registry file in `encoding`.
  explicit MicrosipInstallation(const fixture::CompanyNames& names = {},
                                ini::FileEncoding encoding = ini::FileEncoding::kUtf8);

  // SYSDBA's password and the ERP accounts' password (fixtures/erp_accounts.h).
  const std::string& sysdba_password() const { return company.sysdba().password; }
  const std::string& erp_password() const { return company.erp_password(); }

  fixture::TestCompany company;
  fixture::ScratchFolder folder;  // the program's folder, and the registry file's
  registry::Registry registry;
  ini::LocalFileSystem files;
  ConfigQxFile config_qx;
};

// A chooser that answers at once and records what it was offered.
class ScriptedChooser : public CompanyChooser {
 public:
  std::string Choose(const std::vector<std::string>& companies) override;

  // Each call's companies, in order.
  std::vector<std::vector<std::string>> offered;
  // The answer; by default the first company ("" when none).
  std::function<std::string(const std::vector<std::string>&)> answer;
};

// A main window that keeps what it takes over.
class RecordingMainWindow : public MainWindowPort {
 public:
  void TakeOver(OpenedCompany company) override { taken.push_back(std::move(company)); }
  std::vector<OpenedCompany> taken;
};

// Who the server says the session of `database` is: CURRENT_USER, CURRENT_ROLE and the connection's
// character set, e.g. {"TARV_ADMIN", "USUARIO_MICROSIP", "ISO8859_1"}.
std::vector<std::string> SessionFacts(fb::Attachment& database);

}  // namespace tarv::connection::testing
