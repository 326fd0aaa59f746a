// The administrator's path under a real systemd, end to end, with the names an administrator gives
// (a data folder and a company named in Spanish, the service installed into "/opt/Servidor Qorín"
// and run in systemd's locale): the wizard's steps install the real program there with the real
// service user, Conexion.ini is placed as the README says, the service runs as its user with the
// files owned as a package would own them, answers the REST version call and posts a change to the
// substitute platform at a tick; a second run of the wizard starts from the installed folder and
// port and stops the service; /UNINSTALL removes the unit.
//
// It creates the account api_tarv_qorin and writes /opt and /etc/systemd/system, so it runs only
// where scripts/systemd-tests has made those private, inside with-systemd's namespace
// (TARV_SYSTEMD_SANDBOX).
#include <fcntl.h>
#include <httplib.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/sorvel/sorvel_sim.h"
#include "fixtures/sorvel/test_certificate_authority.h"
#include "fixtures/testing/loopback_port.h"
#include "platform/svcctl/systemd_service_manager.h"
#include "service/install/run_program.h"
#include "service/install/service_accounts.h"
#include "service/systemd_manager.h"
#include "tests/service/support/entry_facts.h"
#include "tests/service/support/program_run.h"
#include "tests/service/support/service_company.h"
#include "tests/service/support/status_checks.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using service::testing::AsUser;
using service::testing::Eventually;
using service::testing::FactsOf;
using testing::ReadFile;
using testing::WizardWorld;
using testing::WriteFile;

const fs::path kFolder = "/opt/Servidor Qor\xC3\xADn";
const fs::path kDropIn = "/etc/systemd/system/API_TARV_QORIN.service.d/pruebas.conf";
const fs::path kCaFile = "/run/tarv-pruebas-ca.pem";

// Runs `program` with `arguments`; a failure says why.
Status Execute(const std::string& program, const std::vector<std::string>& arguments) {
  service::ProgramCall call;
  call.program = program;
  call.arguments = arguments;
  svcctl::SteadyWaitClock clock;
  const service::ProgramEnd end = service::RunProgram(call, clock);
  if (end.Succeeded()) return Status::OK();
  return Status::Failed(service::FailureText(program, end, call.time_limit));
}

// The real user id of process `pid`.
uid_t UserOf(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Uid:")) return static_cast<uid_t>(std::stoul(line.substr(4)));
  }
  return static_cast<uid_t>(-1);
}

// Whatever the test leaves of the installation goes at the end, also when it fails half-way.
struct Cleanup {
  ~Cleanup() {
    // Best effort: whatever is not there is not cleaned up.
    static_cast<void>(Execute("systemctl", {"stop", "API_TARV_QORIN.service"}));
    static_cast<void>(Execute("systemctl", {"disable", "API_TARV_QORIN.service"}));
    std::error_code ignored;
    fs::remove("/etc/systemd/system/API_TARV_QORIN.service", ignored);
    fs::remove_all(kDropIn.parent_path(), ignored);
    fs::remove(kCaFile, ignored);
    static_cast<void>(Execute("systemctl", {"daemon-reload"}));
    fs::remove_all(kFolder, ignored);
  }
};

TEST(AdministratorsPathTest, InstallsRunsAsItsUserAnswersPostsThenStopsAndUninstalls) {
  if (sd_booted() <= 0)
    GTEST_SKIP() << "systemd does not manage this machine (it is not process 1)";
  if (geteuid() != 0) GTEST_SKIP() << "installing a system service needs root";
  const char* sandbox = std::getenv("TARV_SYSTEMD_SANDBOX");
  if (sandbox == nullptr || std::string(sandbox) != "1") {
    GTEST_SKIP()
        << "creates the account api_tarv_qorin and writes /opt: only inside with-systemd, through "
           "scripts/systemd-tests";
  }
  svcctl::SystemdServiceManager systemd;
  ASSERT_FALSE(systemd.Exists(testing::kService)) << "an earlier run left the service";
  for (const char* name : {"TARV_SERVICE_USER", "TARV_SYSTEMCTL", "TARV_UNIT_DIR", "TARV_USERADD"})
    unsetenv(name);
  const auto start = std::chrono::steady_clock::now();
  const Cleanup cleanup;

  // The company, and the platform it posts to, with a certificate from an authority of the test's
  // own, which the unit trusts through a drop-in (as the README tells for a private authority),
  // ticking every half second.
  service::testing::ServiceCompany company(fixture::SpanishNames());
  sorvel::TestCertificateAuthority authority;
  sorvel::SorvelSim platform(
      authority.IssueServerCertificate(sorvel::TestCertificateAuthority::LoopbackNames()));
  platform.Start();
  company.SetPrefer("UrlWebservice", platform.base_url());
  company.SetPrefer("Key", "k");
  WriteFile(kCaFile, authority.certificate_pem());
  fs::permissions(kCaFile, fs::perms(0644));
  fs::create_directories(kDropIn.parent_path());
  WriteFile(kDropIn, "[Service]\nEnvironment=TARV_CA_FILE=" + kCaFile.string() +
                         "\nEnvironment=TARV_TICK_INTERVAL_MS=500\n");

  // The wizard's four steps, with the service's real user.
  svcctl::SteadyWaitClock clock;
  WizardWorld world;
  world.wizard_services = &systemd;
  world.wizard_service_clock = &clock;
  world.service_user = service::kServiceUser;
  fs::copy_file(TARV_SERVICE_PROGRAM, world.wizard_folder / "APITarvQorin",
                fs::copy_options::overwrite_existing);
  const int port = fixture::FreeLoopbackPort();
  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  EXPECT_EQ(wizard.existe_servicio(), 0);
  wizard.Paso2(kFolder.string(), std::to_string(port));
  wizard.Paso3("http://localhost");
  ASSERT_EQ(wizard.panel(), 4) << ::testing::PrintToString(world.boxes.messages());
  // Conexion.ini, placed by hand with the README's one command.
  const fs::path written = world.FolderNamed("Conexion.ini");
  WriteFile(written, company.ConexionText());
  ASSERT_TRUE(service::testing::IsOk(
      Execute("install", {"-o", "root", "-g", service::kServiceUser, "-m", "640", written.string(),
                          kFolder.string() + "/"})));
  wizard.Final();
  ASSERT_TRUE(wizard.ended()) << ::testing::PrintToString(world.boxes.messages());
  EXPECT_TRUE(world.boxes.messages().empty()) << ::testing::PrintToString(world.boxes.messages());

  // The service runs as its own user.
  service::SystemAccounts accounts;
  const std::optional<service::ServiceOwner> user = accounts.LookUp(service::kServiceUser);
  ASSERT_TRUE(user);
  EXPECT_NE(user->uid, 0u);
  service::SystemctlManager systemctl;
  const auto shown = systemctl.UnitProperties("API_TARV_QORIN.service", {"MainPID", "UMask"});
  ASSERT_TRUE(shown.ok()) << shown.status().message();
  EXPECT_EQ(UserOf(shown->at("MainPID")), user->uid);
  EXPECT_EQ(shown->at("UMask"), "0027");

  // The REST server answers the version call.
  httplib::Client rest("127.0.0.1", port);
  const httplib::Result version =
      rest.Post("/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION/k", "", "text/plain");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->body, "<Version>\r<Numero>V2.02.10</Numero>\r</Version>\r");

  // A change posted at a tick.
  company.company().ExecuteSql("EXECUTE PROCEDURE QXTARV_INSERTA_EVENTO('CLIENTES', 'A', 2)");
  const auto posted = [&] {
    for (const sorvel::RecordedRequest& request : platform.Requests()) {
      if (request.metodo == "Clientes") return true;
    }
    return false;
  };
  EXPECT_TRUE(Eventually(posted, 60s)) << ReadFile(kFolder / "log_conexion.txt");

  // Root owns what root runs or reads; the service owns what it wrote, for itself alone.
  service::testing::ExpectEntries(kFolder, {
                                               {"", 0, user->gid, 01770},
                                               {"APITarvQorin", 0, 0, 0755},
                                               {"instalar.sh", 0, 0, 0755},
                                               {"puerto.txt", 0, 0, 0644},
                                               {"img", 0, 0, 0755},
                                               {"img/logo_qorin.png", 0, 0, 0644},
                                               {"Conexion.ini", 0, user->gid, 0640},
                                               {"log_conexion.txt", user->uid, user->gid, 0600},
                                           });
  EXPECT_EQ(ReadFile(kFolder / "log_conexion.txt"), "Conexion exitosa.\n");
  int start_logs = 0;
  for (const auto& entry : fs::directory_iterator(kFolder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("Log_")) continue;
    ++start_logs;
    EXPECT_EQ(FactsOf(entry.path()).owner, user->uid) << name;
    EXPECT_EQ(FactsOf(entry.path()).mode & 0027, 0u) << name;
  }
  EXPECT_GE(start_logs, 1);
  // The service's user cannot reach what root runs next.
  EXPECT_FALSE(AsUser(user->uid, user->gid, [] {
    const int fd = open((kFolder / "instalar.sh").c_str(), O_WRONLY | O_APPEND);
    return fd >= 0;
  }));
  EXPECT_FALSE(AsUser(user->uid, user->gid, [] {
    return rename((kFolder / "log_conexion.txt").c_str(), (kFolder / "APITarvQorin").c_str()) == 0;
  }));

  // Running the wizard again: panel 2 offers the installed folder and port; step 1 stops the
  // service.
  WizardWorld again;
  again.wizard_services = &systemd;
  again.wizard_service_clock = &clock;
  again.service_user = service::kServiceUser;
  WizardController& second = again.CreatedWizard();
  second.Paso1();
  EXPECT_EQ(second.existe_servicio(), 1);
  EXPECT_EQ(second.paso(), 1) << "the service stopped";
  EXPECT_EQ(second.carpeta_destino(), kFolder.string());
  EXPECT_EQ(second.puerto(), std::to_string(port));

  // Uninstalled: systemd no longer knows the service.
  EXPECT_TRUE(service::testing::IsOk(Execute((kFolder / "APITarvQorin").string(), {"/UNINSTALL"})));
  EXPECT_FALSE(systemd.Exists(testing::kService));
  EXPECT_FALSE(fs::exists("/etc/systemd/system/API_TARV_QORIN.service"));

  std::cout << "The administrator's path took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count()
            << " ms" << std::endl;
}

}  // namespace
}  // namespace tarv::setup_wizard
