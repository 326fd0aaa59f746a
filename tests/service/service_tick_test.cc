/*
 * Drives ServiceTick against the test company's database and a local simulated platform reached
 * over HTTPS through the real curl client. A tick connects to the database and writes the status
 * file. It then asks the platform for its version, and only on a match runs the send cycles; here
 * there is a single cycle that counts its runs. Tests check the status file, the log rows, the
 * requests the platform saw and the cycle count. Transport failures are compared with what a
 * separate client reports for the same address. Fixture members are built in declaration order, so
 * the company's folder exists before the database and status file that use it.
 */
#include "service/service_tick.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/sorvel/sorvel_sim.h"
#include "fixtures/sorvel/test_certificate_authority.h"
#include "platform/https/curl_https_client.h"
#include "platform/ini/local_file_system.h"
#include "tests/service/support/service_company.h"

namespace tarv::service {
namespace {

using sorvel::MethodScript;
using sorvel::SorvelSim;
using sorvel::TestCertificateAuthority;
using testing::ReadFile;
using testing::ServiceCompany;

// This access key is stored as a company preference, and LogTexts checks that no row ever contains
// it.
constexpr const char* kKey = "clave-de-prueba-4711";

// `text` with the transport's elapsed times ("after 3 ms") written as "after N ms": two attempts at
// the same address fail with the same words but not always in the same time.
std::string WithoutTimings(const std::string& text) {
  // The regex is built once. For example, "after 3 ms" becomes "after N ms".
  static const std::regex elapsed("after [0-9]+ ms");
  return std::regex_replace(text, elapsed, "after N ms");
}

// A tick over the test company, the real HTTPS client trusting the test authority, and one stand-in
// cycle that counts its runs.
class ServiceTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca_file_ = service_.program_folder() / "test-ca.pem";
    // The test authority's certificate is written to a file so the client trusts it in addition to
    // the system's authorities.
    std::ofstream(ca_file_) << authority_.certificate_pem();
    https::ClientSettings settings;
    settings.extra_ca_file = ca_file_.string();
    transport_ = std::make_unique<https::CurlHttpsClient>(settings);
    platform_ = std::make_unique<PlatformClient>(*transport_, database_, &database_);
    tick_ = std::make_unique<ServiceTick>(
        database_, status_, *platform_,
        std::vector<SendCycle>{[this](std::stop_token) { ++cycle_runs_; }});
    service_.SetPrefer("Key", kKey);
  }

  // A platform on 127.0.0.1 with `identity`, set as the company's platform address.
  SorvelSim& StartPlatform(sorvel::TlsIdentity identity) {
    // Assigning sim_ ends any earlier simulator, so StartTrustedPlatform after StartPlatform swaps
    // both the platform and its address.
    sim_ = std::make_unique<SorvelSim>(std::move(identity));
    sim_->Start();
    // The preference is rewritten for each new simulator, since its base address may differ.
    service_.SetPrefer("UrlWebservice", sim_->base_url());
    return *sim_;
  }
  SorvelSim& StartTrustedPlatform() {
    return StartPlatform(
        authority_.IssueServerCertificate(TestCertificateAuthority::LoopbackNames()));
  }

  // Each call uses a fresh token that is never stopped. A tick that fails only the version check
  // still returns ok.
  void Tick() { EXPECT_TRUE(tick_->Run(std::stop_source().get_token()).ok()); }

  std::vector<std::string> LogTexts() {
    std::vector<std::string> texts;
    for (const auto& row : service_.LogRows()) {
      // Every row must carry the service's module name. Timings are masked so rows can be compared
      // with TransportMessage.
      EXPECT_EQ(row.modulo, "Windows Service");
      EXPECT_EQ(row.error.find(kKey), std::string::npos) << row.error;
      texts.push_back(WithoutTimings(row.error));
    }
    return texts;
  }

  // What the transport says about a post to the platform's address, or to `url` when given.
  std::string TransportMessage(std::string url = "") {
    https::ClientSettings settings;
    settings.extra_ca_file = ca_file_.string();
    https::CurlHttpsClient probe(settings);
    // With no `url`, the probe posts to the same path the tick uses. A body of `{}` is enough,
    // since only the transport failure matters; any reply fails the test.
    const auto outcome = probe.Post(url.empty() ? sim_->base_url() + "api/api.php" : url, "{}");
    EXPECT_FALSE(outcome.replied());
    return WithoutTimings(outcome.message());
  }

  ServiceCompany service_;
  TestCertificateAuthority authority_;
  std::filesystem::path ca_file_;
  ini::LocalFileSystem files_;
  ServiceDatabase database_{files_, service_.program_folder().string()};
  StatusFile status_{files_, service_.program_folder().string()};
  std::unique_ptr<https::CurlHttpsClient> transport_;
  std::unique_ptr<PlatformClient> platform_;
  std::unique_ptr<ServiceTick> tick_;
  std::unique_ptr<SorvelSim> sim_;
  int cycle_runs_ = 0;
};

TEST_F(ServiceTickTest, MatchingVersionRunsTheCycles) {
  SorvelSim& sim = StartTrustedPlatform();
  Tick();
  // The status file reports success once the database connects, whatever the platform answers.
  EXPECT_EQ(ReadFile(service_.status_file()), "Conexion exitosa.\n");
  EXPECT_EQ(cycle_runs_, 1);
  EXPECT_TRUE(LogTexts().empty());
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/api.php");
  // The body is compact JSON, with the key first and then the method name.
  EXPECT_EQ(requests[0].raw_body,
            std::string("{\"accesskey\":\"") + kKey + "\",\"metodo\":\"ConsultarVersion\"}");
  EXPECT_EQ(requests[0].headers.at("Content-Type"), "application/json");

  // The cycle runs again on the next tick.
  Tick();
  EXPECT_EQ(cycle_runs_, 2);
}

TEST_F(ServiceTickTest, RepliesThatFailTheVersionCheckLogOneRowAndRunNoCycle) {
  struct Case {
    MethodScript script;
    std::string row;
  };
  // A 200 with another version names the constant and the reply, 3.2 then 3.1. Any other status
  // names the status and the body.
  const Case cases[] = {
      {MethodScript::Answer(200, "3.1"),
       "La versión de Sorvel es diferente al valor de la constante:3.2, 3.1"},
      {MethodScript::Answer(503, "Servicio no disponible"),
       "Error en conexión, al consultar versión.Respuesta:503, Servicio no disponible"},
  };
  SorvelSim& sim = StartTrustedPlatform();
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    // The script changes between ticks on the same simulator, so rows accumulate and each tick
    // adds exactly one.
    sim.Script("ConsultarVersion", c.script);
    Tick();
    expected.push_back(c.row);
    EXPECT_EQ(LogTexts(), expected);
    // Failures at the platform leave the status file at success.
    EXPECT_EQ(ReadFile(service_.status_file()), "Conexion exitosa.\n");
  }
  EXPECT_EQ(cycle_runs_, 0);
}

TEST_F(ServiceTickTest, UnreachablePlatformLogsTheGeneralError) {
  StartTrustedPlatform();
  // The simulator is stopped after its address is set, so both the tick and the probe find nothing
  // listening.
  sim_->Stop();
  const std::string message = TransportMessage();
  Tick();
  EXPECT_EQ(LogTexts(),
            std::vector<std::string>{"Error general, al consultar versión Sorvel.\n" + message});
  EXPECT_EQ(cycle_runs_, 0);
}

TEST_F(ServiceTickTest, MissingPlatformAddressGoesToTheBareScriptAndLogsTheGeneralError) {
  // Without UrlWebservice the address is just "api/api.php" with nothing before it, and the probe
  // uses that same relative address.
  const std::string message = TransportMessage("api/api.php");
  Tick();
  EXPECT_EQ(ReadFile(service_.status_file()), "Conexion exitosa.\n");
  EXPECT_EQ(LogTexts(),
            std::vector<std::string>{"Error general, al consultar versión Sorvel.\n" + message});
  EXPECT_EQ(cycle_runs_, 0);
}

TEST_F(ServiceTickTest, UntrustedCertificateLogsTheGeneralError) {
  StartPlatform(TestCertificateAuthority::SelfSigned(TestCertificateAuthority::LoopbackNames()));
  const std::string message = TransportMessage();
  Tick();
  EXPECT_EQ(LogTexts(),
            std::vector<std::string>{"Error general, al consultar versión Sorvel.\n" + message});
  // The handshake fails before any request reaches the simulator.
  EXPECT_TRUE(sim_->Requests().empty());
  EXPECT_EQ(cycle_runs_, 0);
}

// A platform whose certificate is not trusted fails the same way at every tick: one row, not one a
// tick; the first tick that passes the check says the service works again.
TEST_F(ServiceTickTest, TheSameFailureTickAfterTickIsLoggedOnceAndItsEndSaysSo) {
  StartPlatform(TestCertificateAuthority::SelfSigned(TestCertificateAuthority::LoopbackNames()));
  const std::string message = TransportMessage();
  // Four failing ticks leave one row; the recovery row below counts all four.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(LogTexts(),
            std::vector<std::string>{"Error general, al consultar versión Sorvel.\n" + message});
  EXPECT_EQ(cycle_runs_, 0);

  // Replacing the simulator also rewrites the address, so the next tick passes. The second passing
  // tick adds no row.
  StartTrustedPlatform();
  Tick();
  Tick();
  EXPECT_EQ(
      LogTexts(),
      (std::vector<std::string>{
          "Error general, al consultar versión Sorvel.\n" + message,
          "Funciona de nuevo tras 4 intentos fallidos: Error general, al consultar versión Sorvel.",
      }));
  EXPECT_EQ(cycle_runs_, 2);
}

// A reply that echoes the access key is logged with the key blanked out.
TEST_F(ServiceTickTest, AReplyThatEchoesTheKeyIsLoggedWithoutIt) {
  // The 401 body echoes the key. The row keeps the text around it, ending "clave invalida: .", and
  // only the key is gone.
  StartTrustedPlatform().Script(
      "ConsultarVersion", MethodScript::Answer(401, std::string("clave invalida: ") + kKey + "."));
  Tick();
  EXPECT_EQ(LogTexts(),
            std::vector<std::string>{"Error en conexión, al consultar versión.Respuesta:401, clave "
                                     "invalida: ."});
}

TEST_F(ServiceTickTest, CertificateForAnotherHostLogsTheGeneralError) {
  // The certificate comes from the trusted authority but for another name, so only the name check
  // fails.
  StartPlatform(authority_.IssueServerCertificate({"sorvel.example"}));
  const std::string message = TransportMessage();
  Tick();
  EXPECT_EQ(LogTexts(),
            std::vector<std::string>{"Error general, al consultar versión Sorvel.\n" + message});
  EXPECT_TRUE(sim_->Requests().empty());
  EXPECT_EQ(cycle_runs_, 0);
}

TEST_F(ServiceTickTest, FailedConnectWritesTheStatusFileAndNothingElse) {
  SorvelSim& sim = StartTrustedPlatform();
  const std::string password = service_.company().sysdba().password;
  // The lead text joins its two parts with a carriage return, and every expected status ends with
  // "\n".
  const std::string lead = "Error al conectar base de datos.\rError: ";
  struct Case {
    std::string name;
    std::string conexion;  // empty: no Conexion.ini at all
    std::string expected;
  };
  // None of these statuses may carry the password, the wrong password or the user name; the loop
  // checks all three.
  const Case cases[] = {
      {"wrong password", service_.ConexionText("127.0.0.1", "DEMO.fdb", "incorrecta"),
       lead + "El usuario o la contraseña no son válidos BD.  Usuario:      Pass2: \n"},
      {"closed port", service_.ConexionText("127.0.0.1/1"),
       lead + "No se puede hacer contacto con el servidor BD.\n"},
      {"missing database file", service_.ConexionText("127.0.0.1", "NOEXISTE.fdb"),
       lead + "La carpeta de datos Microsip no es válida BD.\n"},
      {"missing Conexion.ini", "",
       lead + "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " +
           service_.conexion_ini().string() + "\n"},
  };
  for (const auto& c : cases) {
    // Conexion.ini is removed first so each case starts from nothing. The last case leaves it
    // missing.
    std::filesystem::remove(service_.conexion_ini());
    if (!c.conexion.empty()) service_.WriteConexionIni(c.conexion);
    Tick();
    const std::string status = ReadFile(service_.status_file());
    EXPECT_EQ(status, c.expected) << c.name;
    EXPECT_EQ(status.find(password), std::string::npos) << c.name;
    EXPECT_EQ(status.find("incorrecta"), std::string::npos) << c.name;
    EXPECT_EQ(status.find(service_.company().sysdba().user), std::string::npos) << c.name;
    // A failed connection leaves the database disconnected, so the next tick starts over.
    EXPECT_FALSE(database_.IsConnected()) << c.name;
  }
  // No log row is written, the platform is never asked, and no cycle runs.
  EXPECT_TRUE(LogTexts().empty());
  EXPECT_TRUE(sim.Requests().empty());
  EXPECT_EQ(cycle_runs_, 0);

  // The next tick tries again and gets through.
  service_.WriteConexionIni(service_.ConexionText());
  // A working Conexion.ini lets the very next tick connect and run the cycle.
  Tick();
  EXPECT_EQ(ReadFile(service_.status_file()), "Conexion exitosa.\n");
  EXPECT_EQ(cycle_runs_, 1);
}

// A status file that cannot be written fails the tick, which then asks nothing of the platform and
// runs no cycle; its failure names the file and why.
TEST_F(ServiceTickTest, AStatusFileThatCannotBeWrittenEndsTheTick) {
  SorvelSim& sim = StartTrustedPlatform();
  std::filesystem::remove(service_.status_file());
  // A folder in place of the status file makes writing it fail.
  std::filesystem::create_directory(service_.status_file());
  const Status ran = tick_->Run(std::stop_source().get_token());
  // This is the one tick here whose Status is not ok. Its message names the path and the reason.
  EXPECT_EQ(ran.message(), "No se puede escribir el archivo " + service_.status_file().string() +
                               ": la ruta es una carpeta");
  EXPECT_TRUE(sim.Requests().empty());
  EXPECT_EQ(cycle_runs_, 0);
}

TEST_F(ServiceTickTest, StopRequestedBeforeTheCyclesRunsNone) {
  StartTrustedPlatform();
  std::stop_source stop;
  // The stop is requested before Run. The status file is still written, but the cycle does not
  // run.
  stop.request_stop();
  EXPECT_TRUE(tick_->Run(stop.get_token()).ok());
  EXPECT_EQ(ReadFile(service_.status_file()), "Conexion exitosa.\n");
  EXPECT_EQ(cycle_runs_, 0);
}

}  // namespace
}  // namespace tarv::service
