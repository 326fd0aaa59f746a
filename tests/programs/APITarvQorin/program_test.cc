// APITarvQorin as systemd runs it: started in a folder of its own, stopped with SIGTERM.
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/sorvel/sorvel_sim.h"
#include "fixtures/sorvel/test_certificate_authority.h"
#include "fixtures/testing/installable_scratch_parent.h"
#include "fixtures/testing/loopback_port.h"
#include "fixtures/testing/scratch_folder.h"
#include "platform/ini/file_encoding.h"
#include "platform/text/latin1.h"
#include "tests/service/support/program_run.h"
#include "tests/service/support/service_company.h"
#include "tests/service/support/unit_doubles.h"

namespace tarv::service {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::Eventually;
using testing::ProgramRun;
using testing::ReadFile;
using testing::ServiceCompany;

// The notification socket that systemd would give the service.
class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    timeval limit{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  }
  ~NotifySocket() { close(fd_); }

  // The next message, or "" after ten seconds without one.
  std::string Receive() {
    char buffer[512];
    const ssize_t size = recv(fd_, buffer, sizeof(buffer), 0);
    return size > 0 ? std::string(buffer, static_cast<size_t>(size)) : "";
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// The program copied into the test company's program folder, beside its Conexion.ini and a port
// file for the REST server that runs in the same process.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = service_.program_folder() / "APITarvQorin";
    std::filesystem::copy_file(TARV_SERVICE_PROGRAM, program_);
    std::ofstream(service_.program_folder() / "puerto.txt")
        << fixture::FreeLoopbackPort() << "\r\n";
  }

  ServiceCompany service_;
  std::filesystem::path program_;
};

TEST_F(ProgramTest, EachTickConnectsAndChecksTheVersionOnce) {
  sorvel::TestCertificateAuthority authority;
  sorvel::SorvelSim sim(
      authority.IssueServerCertificate(sorvel::TestCertificateAuthority::LoopbackNames()));
  sim.Script("ConsultarVersion", sorvel::MethodScript::Answer(200, "3.1"));
  sim.Start();
  const auto ca_file = service_.program_folder() / "ca.pem";
  std::ofstream(ca_file) << authority.certificate_pem();
  service_.SetPrefer("UrlWebservice", sim.base_url());
  service_.SetPrefer("Key", "k");

  ProgramRun run(program_, {}, {"TARV_TICK_INTERVAL_MS=100", "TARV_CA_FILE=" + ca_file.string()},
                 service_.program_folder());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(Eventually([&] { return sim.Requests().size() >= 3; }, seconds(30))) << run.Stderr();
  run.Terminate();
  ASSERT_EQ(run.WaitExit(seconds(10)), 0) << run.Stderr();

  EXPECT_EQ(ReadFile(service_.status_file()), "Conexion exitosa.\n");
  const auto requests = sim.Requests();
  const auto rows = service_.LogRows();
  // The same mismatch tick after tick is logged once.
  ASSERT_EQ(rows.size(), 1u) << requests.size() << " requests";
  EXPECT_EQ(rows[0].modulo, "Windows Service");
  EXPECT_EQ(rows[0].error, "La versión de Sorvel es diferente al valor de la constante:3.2, 3.1");
  for (const auto& request : requests) EXPECT_EQ(request.metodo, "ConsultarVersion");
}

TEST_F(ProgramTest, SigtermDuringAPostInterruptsItAndEndsTheProgramWithoutAnErrorRow) {
  sorvel::TestCertificateAuthority authority;
  sorvel::SorvelSim sim(
      authority.IssueServerCertificate(sorvel::TestCertificateAuthority::LoopbackNames()));
  sorvel::MethodScript slow = sorvel::MethodScript::Answer(200, "3.1");
  slow.delay = milliseconds(30000);
  sim.Script("ConsultarVersion", slow);
  sim.Start();
  const auto ca_file = service_.program_folder() / "ca.pem";
  std::ofstream(ca_file) << authority.certificate_pem();
  service_.SetPrefer("UrlWebservice", sim.base_url());

  ProgramRun run(program_, {}, {"TARV_TICK_INTERVAL_MS=100", "TARV_CA_FILE=" + ca_file.string()},
                 service_.program_folder());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(Eventually([&] { return !sim.Requests().empty(); }, seconds(30))) << run.Stderr();
  run.Terminate();
  ASSERT_EQ(run.WaitExit(seconds(5)), 0) << run.Stderr();
  EXPECT_EQ(sim.Requests().size(), 1u);
  // A stop is no failure of the version check.
  EXPECT_TRUE(service_.LogRows().empty());
}

TEST_F(ProgramTest, ReportsReadinessAndEndsPromptlyOnSigtermWhenIdle) {
  NotifySocket notify(service_.program_folder() / "notify.sock");
  // The default interval: the first tick would come only after ten seconds.
  ProgramRun run(program_, {}, {"NOTIFY_SOCKET=" + notify.path().string()},
                 service_.program_folder());
  ASSERT_TRUE(run.started());
  EXPECT_EQ(notify.Receive(), "READY=1");
  run.Terminate();
  EXPECT_EQ(run.WaitExit(seconds(1)), 0) << run.Stderr();
  EXPECT_EQ(notify.Receive(), "STOPPING=1");
  EXPECT_FALSE(std::filesystem::exists(service_.status_file()));
}

// Whatever stands in place of Conexion.ini, the tick reads no more than a small file: it ends at
// once with its status line, tick after tick, and SIGTERM still ends the program promptly.
TEST_F(ProgramTest, ConexionIniThatIsNoFileEndsTheTickAtOnce) {
  const std::string status =
      "Error al conectar base de datos.\rError: Verifique que exista el archivo Conexion.ini "
      "en la siguiente ruta: " +
      service_.conexion_ini().string() +
      " (no es un archivo común, sino una carpeta, una tubería o un dispositivo)\n";
  struct Case {
    std::string what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(service_.conexion_ini().c_str(), 0600), 0); }},
      {"a link to /dev/zero",
       [&] { std::filesystem::create_symlink("/dev/zero", service_.conexion_ini()); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(service_.conexion_ini());
    std::filesystem::remove(service_.status_file());
    c.arrange();
    ProgramRun run(program_, {}, {"TARV_TICK_INTERVAL_MS=100"}, service_.program_folder());
    ASSERT_TRUE(run.started()) << c.what;
    // The first tick is due 100 ms after the start; before, a FIFO held it for good and /dev/zero
    // grew the process without end. The bound leaves room for a busy machine.
    EXPECT_TRUE(Eventually([&] { return ReadFile(service_.status_file()) == status; }, seconds(2)))
        << c.what << ": " << ReadFile(service_.status_file()) << run.Stderr();
    // Later ticks end as well: the file is rewritten.
    std::filesystem::remove(service_.status_file());
    EXPECT_TRUE(Eventually([&] { return ReadFile(service_.status_file()) == status; }, seconds(2)))
        << c.what;
    run.Terminate();
    EXPECT_EQ(run.WaitExit(seconds(5)), 0) << c.what << ": " << run.Stderr();
  }
}

TEST_F(ProgramTest, InstallAndUninstallWriteTheUnitAndStartNothing) {
  // The installed copy lives outside /tmp, which the service does not see, in a folder of its own.
  const fixture::ScratchFolder installed(fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER));
  const auto program = installed.path() / "APITarvQorin";
  std::filesystem::copy_file(TARV_SERVICE_PROGRAM, program);
  installed.Write("puerto.txt", "80\r\n");
  const auto units = service_.program_folder() / "units";
  std::filesystem::create_directory(units);
  const auto calls = service_.program_folder() / "systemctl-calls.txt";
  const auto systemctl = service_.program_folder() / "systemctl";
  std::ofstream(systemctl) << testing::SystemctlStandIn(calls, units);
  std::filesystem::permissions(systemctl, std::filesystem::perms(0700));
  // The account that runs the test stands in for the service's own, so nothing is created.
  const std::string user = getpwuid(geteuid())->pw_name;
  const std::vector<std::string> environment = {"TARV_SYSTEMCTL=" + systemctl.string(),
                                                "TARV_UNIT_DIR=" + units.string(),
                                                "TARV_SERVICE_USER=" + user};

  ProgramRun install(program, {"/INSTALL"}, environment, service_.program_folder());
  ASSERT_EQ(install.WaitExit(seconds(10)), 0) << install.Stderr();
  EXPECT_EQ(install.Stdout(), "El servicio API_TARV_QORIN se instaló correctamente.\n");
  const std::string unit = ReadFile(units / "API_TARV_QORIN.service");
  EXPECT_NE(unit.find("ExecStart=\"" + program.string() + "\"\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("WorkingDirectory=" + installed.path().string() + "\n"), std::string::npos);
  EXPECT_NE(unit.find("Type=notify\n"), std::string::npos);
  EXPECT_NE(unit.find("User=" + user + "\n"), std::string::npos);
  EXPECT_NE(unit.find("Restart=on-failure\n"), std::string::npos);
  EXPECT_NE(unit.find("AmbientCapabilities=CAP_NET_BIND_SERVICE\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("UMask=0027\n"), std::string::npos) << unit;
  // The folder is the service's to write its logs in; what root runs stays root's.
  EXPECT_EQ(std::filesystem::status(installed.path()).permissions(), std::filesystem::perms(01770));
  EXPECT_EQ(std::filesystem::status(program).permissions(), std::filesystem::perms(0755));

  ProgramRun uninstall(program, {"/UNINSTALL", "/SILENT"}, environment, service_.program_folder());
  ASSERT_EQ(uninstall.WaitExit(seconds(10)), 0) << uninstall.Stderr();
  EXPECT_EQ(uninstall.Stdout(), "");
  EXPECT_FALSE(std::filesystem::exists(units / "API_TARV_QORIN.service"));
  EXPECT_EQ(ReadFile(calls),
            "systemctl daemon-reload\n"
            "systemctl show --property=LoadState --property=WorkingDirectory --property=ExecStart "
            "API_TARV_QORIN.service\n"
            "systemctl enable API_TARV_QORIN.service\n"
            "systemctl stop API_TARV_QORIN.service\n"
            "systemctl disable API_TARV_QORIN.service\n"
            "systemctl daemon-reload\n");
  EXPECT_FALSE(std::filesystem::exists(installed.path() / "log_conexion.txt"));
}

// "/INSTALL" from a folder that holds other files changes nothing there and says which folder.
TEST_F(ProgramTest, InstallFromAFolderHoldingOtherFilesIsRefused) {
  const auto units = service_.program_folder() / "units";
  std::filesystem::create_directory(units);
  ProgramRun install(
      program_, {"/INSTALL"},
      {"TARV_SYSTEMCTL=/bin/true", "TARV_UNIT_DIR=" + units.string(), "TARV_USERADD=/bin/false"},
      service_.program_folder());
  EXPECT_EQ(install.WaitExit(seconds(10)), 1);
  EXPECT_NE(install.Stderr().find("No se puede instalar el servicio: La carpeta " +
                                  service_.program_folder().string()),
            std::string::npos)
      << install.Stderr();
  EXPECT_TRUE(std::filesystem::is_empty(units));
}

TEST_F(ProgramTest, InstallWithoutSystemdSaysSoAndFails) {
  if (sd_booted() > 0)
    GTEST_SKIP() << "systemd runs here: installing would register the unit for real";
  ProgramRun install(program_, {"/INSTALL"}, {}, service_.program_folder());
  EXPECT_EQ(install.WaitExit(seconds(10)), 1);
  EXPECT_EQ(
      install.Stderr(),
      "No se puede instalar el servicio API_TARV_QORIN: systemd no está en ejecución en este equipo.\n");
  EXPECT_FALSE(std::filesystem::exists(service_.status_file()));
}

// The whole road with the names administrators give: a data folder and a company named in Spanish,
// the program in a Spanish-named folder, its Conexion.ini in each encoding it may come in, and the
// environment's locale UTF-8 or C (whose character set is ASCII). Each run connects, posts a queued
// change and answers a REST call.
TEST(SpanishNamesProgramTest, ConnectsPostsAChangeAndAnswersARestCallWhateverTheLocale) {
  ServiceCompany service(fixture::SpanishNames(),
                         "Servidor Qor\xC3\xADn \xC2\xBA\xC2\xA0\xC3\xB1"
                         "and\xC3\xBA");
  sorvel::TestCertificateAuthority authority;
  sorvel::SorvelSim sim(
      authority.IssueServerCertificate(sorvel::TestCertificateAuthority::LoopbackNames()));
  sim.Start();
  const auto ca_file = service.program_folder() / "ca.pem";
  std::ofstream(ca_file) << authority.certificate_pem();
  service.SetPrefer("UrlWebservice", sim.base_url());
  service.SetPrefer("Key", "llave");
  const auto program = service.program_folder() / "APITarvQorin";
  std::filesystem::copy_file(TARV_SERVICE_PROGRAM, program);
  const int port = fixture::FreeLoopbackPort();
  std::ofstream(service.program_folder() / "puerto.txt") << port << "\r\n";

  // Without Conexion.ini, the status file and the REST reply name its path as it is.
  std::filesystem::remove(service.conexion_ini());
  {
    ProgramRun run(program, {}, {"LC_ALL=C", "TARV_TICK_INTERVAL_MS=100"},
                   service.program_folder());
    ASSERT_TRUE(run.started());
    const std::string missing =
        "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " +
        service.conexion_ini().string();
    EXPECT_TRUE(Eventually(
        [&] {
          return ReadFile(service.status_file()) ==
                 "Error al conectar base de datos.\rError: " + missing + "\n";
        },
        seconds(30)))
        << ReadFile(service.status_file());
    httplib::Client client("127.0.0.1", port);
    const httplib::Result call = client.Post("/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION",
                                             R"({"_parameters":["llave"]})", "application/json");
    ASSERT_TRUE(call);
    EXPECT_EQ(latin1::ToUtf8(call->body), "Error general: " + missing + "\\ BD:");
    run.Terminate();
    EXPECT_EQ(run.WaitExit(seconds(10)), 0) << run.Stderr();
  }

  const struct {
    const char* locale;
    ini::FileEncoding encoding;
  } cases[] = {
      {"LC_ALL=C", ini::FileEncoding::kWindows1252},
      {"LC_ALL=C.UTF-8", ini::FileEncoding::kUtf16Le},
      {"LC_ALL=C", ini::FileEncoding::kUtf8},
  };
  std::size_t posts = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ", Conexion.ini in " +
                 std::string(ini::EncodingName(c.encoding)));
    service.WriteConexionIni(*ini::EncodeFile(service.ConexionText(), c.encoding));
    std::filesystem::remove(service.status_file());
    service.company().ExecuteSql("EXECUTE PROCEDURE QXTARV_INSERTA_EVENTO('CLIENTES', 'A', 2)");

    ProgramRun run(program, {},
                   {c.locale, "TARV_TICK_INTERVAL_MS=100", "TARV_CA_FILE=" + ca_file.string()},
                   service.program_folder());
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(Eventually(
        [&] {
          const auto requests = sim.Requests();
          return std::count_if(requests.begin(), requests.end(), [](const auto& request) {
                   return request.metodo == "Clientes";
                 }) > static_cast<std::ptrdiff_t>(posts);
        },
        seconds(30)))
        << ReadFile(service.status_file()) << run.Stderr();
    ++posts;
    EXPECT_EQ(ReadFile(service.status_file()), "Conexion exitosa.\n");

    httplib::Client client("127.0.0.1", port);
    const httplib::Result call = client.Post("/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION",
                                             R"({"_parameters":["llave"]})", "application/json");
    ASSERT_TRUE(call);
    EXPECT_NE(call->body.find("<Numero>V2.02.10</Numero>"), std::string::npos) << call->body;

    run.Terminate();
    EXPECT_EQ(run.WaitExit(seconds(10)), 0) << run.Stderr();
  }
  const auto rows = service.LogRows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (const auto& row : rows) {
    EXPECT_EQ(row.error,
              "El cliente Ferreter\xC3\xAD"
              "a El \xC3\x81guila se envi\xC3\xB3 correctamente.");
  }
}

}  // namespace
}  // namespace tarv::service
