// The installed service under a real systemd, against what another user or a mistake can do to its
// folder: the unit's sandbox (its score, and the service still connecting, posting and answering),
// the one capability a port below 1024 gets, an access list on the folder, a refused re-install,
// an unusable puerto.txt and /UNINSTALL of a running service.
//
// It creates the account api_tarv_qorin and writes /opt and /etc/systemd/system, so it runs only
// where scripts/systemd-tests has made those private, inside with-systemd's namespace
// (TARV_SYSTEMD_SANDBOX).
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/testing/loopback_port.h"
#include "service/install/run_program.h"
#include "service/install/service_accounts.h"
#include "service/systemd_manager.h"
#include "tests/service/support/acl_commands.h"
#include "tests/service/support/entry_facts.h"
#include "tests/service/support/program_run.h"
#include "tests/service/support/service_company.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard::trust {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using service::testing::Eventually;
using service::testing::FactsOf;
using testing::ReadFile;
using testing::WriteFile;

const fs::path kFolder = "/opt/ServidorQorin";
const fs::path kProgram = kFolder / "APITarvQorin";
const fs::path kUnit = "/etc/systemd/system/API_TARV_QORIN.service";
const fs::path kWantsLink = "/etc/systemd/system/multi-user.target.wants/API_TARV_QORIN.service";
const fs::path kDropIn = "/etc/systemd/system/API_TARV_QORIN.service.d/pruebas.conf";

// Runs `program` with `arguments`: how it ended and what it wrote.
service::ProgramEnd RunCommand(const std::string& program,
                               const std::vector<std::string>& arguments) {
  service::ProgramCall call;
  call.program = program;
  call.arguments = arguments;
  call.output_limit = 64 * 1024;
  svcctl::SteadyWaitClock clock;
  return service::RunProgram(call, clock);
}

std::string Property(const char* name) {
  service::SystemctlManager systemctl;
  const auto shown = systemctl.UnitProperties("API_TARV_QORIN.service", {name});
  return shown.ok() && shown->count(name) != 0 ? shown->at(name) : "";
}

// The line `key` of /proc/PID/status of the service's main process.
std::string ProcessStatus(const std::string& key) {
  std::ifstream status("/proc/" + Property("MainPID") + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key + ":")) return line.substr(key.size() + 1);
  }
  return "";
}

bool Answers(int port) {
  httplib::Client rest("127.0.0.1", port);
  rest.set_connection_timeout(1s);
  const httplib::Result version =
      rest.Post("/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION/k", "", "text/plain");
  return version && version->body == "<Version>\r<Numero>V2.02.10</Numero>\r</Version>\r";
}

// A port below 1024 that nothing listens on.
int FreePrivilegedPort() {
  for (int port = 1023; port > 900; --port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (free) return port;
  }
  return 0;
}

// The program installed by "/INSTALL" into /opt/ServidorQorin for a test company, its Conexion.ini
// placed as the README says, ticking every half second; everything goes at the end.
class InstalledService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sd_booted() <= 0) GTEST_SKIP() << "systemd does not manage this machine";
    if (geteuid() != 0) GTEST_SKIP() << "installing a system service needs root";
    const char* sandbox = std::getenv("TARV_SYSTEMD_SANDBOX");
    if (sandbox == nullptr || std::string(sandbox) != "1")
      GTEST_SKIP()
          << "writes /opt and /etc: only inside with-systemd, through scripts/systemd-tests";
    for (const char* name :
         {"TARV_SERVICE_USER", "TARV_SYSTEMCTL", "TARV_UNIT_DIR", "TARV_USERADD"})
      unsetenv(name);
    company_.emplace();
    company_->SetPrefer("Key", "k");
    fs::create_directories(kFolder);
    fs::permissions(kFolder, fs::perms(0755));
    fs::copy_file(TARV_SERVICE_PROGRAM, kProgram, fs::copy_options::overwrite_existing);
    port_ = fixture::FreeLoopbackPort();
    WriteFile(kFolder / "puerto.txt", std::to_string(port_) + "\r\n");
    fs::create_directories(kDropIn.parent_path());
    WriteFile(kDropIn, "[Service]\nEnvironment=TARV_TICK_INTERVAL_MS=500\n");
    ASSERT_TRUE(RunCommand(kProgram, {"/INSTALL"}).Succeeded());
    WriteFile(kFolder / "Conexion.ini.nuevo", company_->ConexionText());
    ASSERT_TRUE(RunCommand("install", {"-o", "root", "-g", service::kServiceUser, "-m", "640",
                                       (kFolder / "Conexion.ini.nuevo").string(),
                                       (kFolder / "Conexion.ini").string()})
                    .Succeeded());
    fs::remove(kFolder / "Conexion.ini.nuevo");
  }

  void TearDown() override {
    static_cast<void>(RunCommand("systemctl", {"stop", "API_TARV_QORIN.service"}));
    static_cast<void>(RunCommand("systemctl", {"disable", "API_TARV_QORIN.service"}));
    std::error_code ignored;
    fs::remove(kUnit, ignored);
    fs::remove_all(kDropIn.parent_path(), ignored);
    static_cast<void>(RunCommand("systemctl", {"daemon-reload"}));
    static_cast<void>(RunCommand("systemctl", {"reset-failed"}));
    fs::remove_all(kFolder, ignored);
  }

  // Starts the service and waits for its first tick's connect.
  void StartAndConnect() {
    fs::remove(kFolder / "log_conexion.txt");
    ASSERT_TRUE(RunCommand("systemctl", {"start", "API_TARV_QORIN.service"}).Succeeded());
    ASSERT_TRUE(Eventually([] { return fs::exists(kFolder / "log_conexion.txt"); }, 30s));
    EXPECT_EQ(ReadFile(kFolder / "log_conexion.txt"), "Conexion exitosa.\n");
  }

  std::optional<service::testing::ServiceCompany> company_;
  int port_ = 0;
};

// systemd's own score of the sandbox: "Overall exposure level for API_TARV_QORIN.service: 1.2 OK".
double ExposureLevel() {
  const service::ProgramEnd end =
      RunCommand("systemd-analyze", {"security", "--no-pager", "API_TARV_QORIN.service"});
  const std::string marker = "Overall exposure level for API_TARV_QORIN.service: ";
  const std::size_t at = end.output.find(marker);
  if (at == std::string::npos) return 10;
  return std::stod(end.output.substr(at + marker.size()));
}

TEST_F(InstalledService, TheSandboxedServiceConnectsAnswersAndBindsAPrivilegedPortOnlyWhenAsked) {
  StartAndConnect();
  EXPECT_TRUE(Answers(port_));
  const double exposure = ExposureLevel();
  std::cout << "systemd-analyze security API_TARV_QORIN, port " << port_ << ": " << exposure
            << std::endl;
  EXPECT_LE(exposure, 2.0);
  EXPECT_EQ(ProcessStatus("CapBnd"), "\t0000000000000000");
  EXPECT_EQ(ProcessStatus("CapEff"), "\t0000000000000000");

  // puerto.txt asks for a port below 1024: after instalar.sh, the one capability that binds it.
  const int privileged = FreePrivilegedPort();
  ASSERT_NE(privileged, 0);
  WriteFile(kFolder / "puerto.txt", std::to_string(privileged) + "\r\n");
  ASSERT_TRUE(RunCommand("sh", {(kFolder / "instalar.sh").string()}).Succeeded());
  ASSERT_TRUE(RunCommand("systemctl", {"restart", "API_TARV_QORIN.service"}).Succeeded());
  EXPECT_TRUE(Eventually([&] { return Answers(privileged); }, 30s));
  EXPECT_EQ(ProcessStatus("CapBnd"), "\t0000000000000400");  // CAP_NET_BIND_SERVICE alone
  const double privileged_exposure = ExposureLevel();
  std::cout << "systemd-analyze security API_TARV_QORIN, port " << privileged << ": "
            << privileged_exposure << std::endl;
  EXPECT_LE(privileged_exposure, 2.0);
}

// An access list that lets another user into the folder, hidden by the mode: refused, with the
// command that clears it, and nothing changed.
TEST_F(InstalledService, AnAccessListOnTheFolderIsRefusedAndLeftAsItIs) {
  service::testing::Setfacl("-m u:nobody:rwx", kFolder);
  fs::permissions(kFolder, fs::perms(0755));
  const service::testing::EntryFacts before = FactsOf(kFolder);
  const service::ProgramEnd end = RunCommand(kProgram, {"/INSTALL"});
  EXPECT_EQ(end.kind, service::ProgramEnd::Kind::kExited);
  EXPECT_EQ(end.number, 1);
  EXPECT_NE(end.output.find("(usuario nobody: rwx)"), std::string::npos) << end.output;
  EXPECT_NE(end.output.find("(setfacl -b " + kFolder.string() + ")"), std::string::npos)
      << end.output;
  EXPECT_EQ(FactsOf(kFolder), before);
}

// A refusal during a re-install leaves the folder, the unit and the running service as they were:
// the service goes on writing its status file.
TEST_F(InstalledService, ARefusedReinstallLeavesTheServiceRunningAsItWas) {
  StartAndConnect();
  const service::testing::EntryFacts folder = FactsOf(kFolder);
  const std::string unit = ReadFile(kUnit);
  fs::remove(kFolder / "img/logo_qorin.png");
  ASSERT_EQ(mkfifo((kFolder / "img/logo_qorin.png").c_str(), 0644), 0);
  const service::ProgramEnd end = RunCommand(kProgram, {"/INSTALL"});
  EXPECT_EQ(end.number, 1) << end.output;
  EXPECT_NE(end.output.find("logo_qorin.png no es un archivo común"), std::string::npos)
      << end.output;
  EXPECT_EQ(FactsOf(kFolder), folder);
  EXPECT_EQ(ReadFile(kUnit), unit);
  EXPECT_TRUE(FactsOf(kWantsLink).is_link);
  EXPECT_EQ(Property("ActiveState"), "active");
  fs::remove(kFolder / "log_conexion.txt");
  EXPECT_TRUE(Eventually([] { return fs::exists(kFolder / "log_conexion.txt"); }, 30s))
      << "the service can no longer write its status file";
  EXPECT_TRUE(Answers(port_));
}

// A puerto.txt that cannot be used: the service runs its ticks without a REST server, is not
// restarted, and says why once in the log rows.
TEST_F(InstalledService, AnUnusablePortFileLeavesTheTicksRunningWithoutARestServer) {
  WriteFile(kFolder / "puerto.txt", std::string(5000, ' ') + "8080\r\n");
  StartAndConnect();
  std::this_thread::sleep_for(1500ms);  // three ticks more
  EXPECT_EQ(Property("ActiveState"), "active");
  EXPECT_EQ(Property("NRestarts"), "0");
  EXPECT_EQ(ReadFile(kFolder / "log_conexion.txt"), "Conexion exitosa.\n");
  int rows = 0;
  for (const service::testing::LogRow& row : company_->LogRows()) {
    if (row.error.starts_with("Servidor REST no iniciado: ")) ++rows;
  }
  EXPECT_EQ(rows, 1);
}

// /UNINSTALL stops the running service before its unit goes and leaves no link behind; a second
// one says, in Spanish, that there is nothing to uninstall.
TEST_F(InstalledService, UninstallStopsTheServiceAndASecondOneSaysItIsNotInstalled) {
  StartAndConnect();
  ASSERT_TRUE(FactsOf(kWantsLink).is_link);
  const std::string pid = Property("MainPID");
  const service::ProgramEnd end = RunCommand(kProgram, {"/UNINSTALL"});
  EXPECT_TRUE(end.Succeeded()) << end.output;
  EXPECT_EQ(end.output, "El servicio API_TARV_QORIN se desinstaló correctamente.");
  EXPECT_FALSE(fs::exists("/proc/" + pid)) << "the service still runs";
  EXPECT_FALSE(Answers(port_));
  EXPECT_FALSE(FactsOf(kUnit).exists);
  EXPECT_FALSE(FactsOf(kWantsLink).exists);
  const service::ProgramEnd again = RunCommand(kProgram, {"/UNINSTALL"});
  EXPECT_EQ(again.kind, service::ProgramEnd::Kind::kExited);
  EXPECT_EQ(again.number, 1);
  EXPECT_EQ(again.output,
            "No se puede desinstalar el servicio: el servicio API_TARV_QORIN no está instalado.");
}

}  // namespace
}  // namespace tarv::setup_wizard::trust
