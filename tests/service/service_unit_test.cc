#include "service/service_unit.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarv::service {
namespace {

class FakeSystemd : public SystemdManager {
 public:
  explicit FakeSystemd(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool running = true;
  bool fail = false;
  std::vector<std::vector<std::string>> calls;

  bool IsRunning() override { return running; }
  std::filesystem::path UnitFolder() override { return folder_; }
  bool Systemctl(const std::vector<std::string>& arguments, std::string& error) override {
    calls.push_back(arguments);
    if (fail) error = "systemctl terminó con error (código 1)";
    return !fail;
  }

 private:
  std::filesystem::path folder_;
};

class FakeAccounts : public ServiceAccounts {
 public:
  std::string failure;  // when set, creating the user fails with it
  std::vector<std::string> calls;

  bool EnsureSystemUser(const std::string& user, const std::filesystem::path& home, std::string& error) override {
    calls.push_back("user " + user + " " + home.string());
    error = failure;
    return failure.empty();
  }
  bool HandOver(const std::filesystem::path& folder, const std::string& user, std::string&) override {
    calls.push_back("hand over " + folder.string() + " " + user);
    return true;
  }
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServiceUnitTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarv-unit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path UnitFile() const { return folder_ / "API_TARV_QORIN.service"; }

  std::filesystem::path folder_;
};

TEST_F(ServiceUnitTest, UnitRunsTheProgramSandboxedAsItsUserAndRestartsItAfterAFailure) {
  EXPECT_EQ(ServiceUnit::Text("/opt/tarv/APITarvQorin", "api_tarv_qorin"),
            "[Unit]\n"
            "Description=API_TARV_QORIN\n"
            "Wants=network-online.target\n"
            "After=network-online.target\n"
            "\n"
            "[Service]\n"
            "Type=notify\n"
            "ExecStart=\"/opt/tarv/APITarvQorin\"\n"
            "WorkingDirectory=/opt/tarv\n"
            "User=api_tarv_qorin\n"
            "Group=api_tarv_qorin\n"
            "Restart=on-failure\n"
            "RestartSec=5\n"
            "NoNewPrivileges=yes\n"
            "PrivateTmp=yes\n"
            "ProtectSystem=strict\n"
            "ReadWritePaths=\"/opt/tarv\"\n"
            "\n"
            "[Install]\n"
            "WantedBy=multi-user.target\n");
}

TEST_F(ServiceUnitTest, PathsWithBlanksQuotesAndSpecifiersStayOneLiteralPath) {
  const auto text = ServiceUnit::Text("/srv/mi empresa/100% \"x\"$HOME/APITarvQorin", "u");
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("ExecStart=\"/srv/mi empresa/100%% \\\"x\\\"$$HOME/APITarvQorin\"\n"), std::string::npos)
      << *text;
  EXPECT_NE(text->find("WorkingDirectory=/srv/mi empresa/100%% \"x\"$HOME\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("ReadWritePaths=\"/srv/mi empresa/100%% \\\"x\\\"$HOME\"\n"), std::string::npos) << *text;
  EXPECT_FALSE(ServiceUnit::Text("/srv/a\nExecStartPre=/bin/evil/APITarvQorin", "u").has_value());
  EXPECT_FALSE(ServiceUnit::Text("/srv/a\\/APITarvQorin", "u").has_value());
  EXPECT_FALSE(ServiceUnit::Text("/srv/a/APITarvQorin", "u\nUser=root").has_value());
}

TEST_F(ServiceUnitTest, InstallWritesTheUnitThenReloadsAndEnables) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  EXPECT_EQ(unit.Install("/opt/tarv/APITarvQorin"), "");
  EXPECT_EQ(ReadFile(UnitFile()), *ServiceUnit::Text("/opt/tarv/APITarvQorin", "api_tarv_qorin"));
  EXPECT_EQ(accounts.calls, (std::vector<std::string>{"user api_tarv_qorin /opt/tarv",
                                                      "hand over /opt/tarv api_tarv_qorin"}));
  EXPECT_EQ(std::filesystem::status(UnitFile()).permissions(), std::filesystem::perms(0644));
  EXPECT_EQ(systemd.calls, (std::vector<std::vector<std::string>>{
                               {"daemon-reload"}, {"enable", "API_TARV_QORIN.service"}}));
}

TEST_F(ServiceUnitTest, UninstallDisablesRemovesAndReloads) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  ASSERT_EQ(unit.Install("/opt/tarv/APITarvQorin"), "");
  systemd.calls.clear();
  EXPECT_EQ(unit.Uninstall(), "");
  EXPECT_FALSE(std::filesystem::exists(UnitFile()));
  EXPECT_EQ(systemd.calls, (std::vector<std::vector<std::string>>{
                               {"disable", "API_TARV_QORIN.service"}, {"daemon-reload"}}));
}

TEST_F(ServiceUnitTest, WithoutSystemdNothingIsWrittenAndTheMessageSaysWhy) {
  FakeSystemd systemd(folder_);
  systemd.running = false;
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  EXPECT_EQ(unit.Install("/opt/tarv/APITarvQorin"),
            "No se puede instalar el servicio API_TARV_QORIN: systemd no está en ejecución en este equipo.");
  EXPECT_EQ(unit.Uninstall(),
            "No se puede desinstalar el servicio API_TARV_QORIN: systemd no está en ejecución en este equipo.");
  EXPECT_FALSE(std::filesystem::exists(UnitFile()));
  EXPECT_TRUE(systemd.calls.empty());
}

TEST_F(ServiceUnitTest, AUserThatCannotBeCreatedStopsTheInstallation) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  accounts.failure = "useradd terminó con error (código 9)";
  ServiceUnit unit(systemd, accounts);
  EXPECT_EQ(unit.Install("/opt/tarv/APITarvQorin"),
            "No se puede instalar el servicio: useradd terminó con error (código 9)");
  EXPECT_FALSE(std::filesystem::exists(UnitFile()));
  EXPECT_TRUE(systemd.calls.empty());
}

// The real hand-over, to the user running the test.
TEST_F(ServiceUnitTest, HandOverGivesTheFolderAwayWithoutFollowingLinksAndClosesConexionIni) {
  const std::filesystem::path program_folder = folder_ / "programa";
  const std::filesystem::path outside = folder_ / "fuera.txt";
  std::filesystem::create_directories(program_folder / "js");
  std::ofstream(program_folder / "js" / "serverfunctions.js") << "x";
  std::ofstream(program_folder / "Conexion.ini") << "[CONEXION]\n";
  std::filesystem::permissions(program_folder / "Conexion.ini", std::filesystem::perms(0644));
  std::ofstream(outside) << "x";
  std::filesystem::create_symlink(outside, program_folder / "enlace");
  SystemAccounts accounts;
  std::string error;
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  EXPECT_TRUE(accounts.EnsureSystemUser(me->pw_name, program_folder, error)) << error;  // exists: nothing to do
  EXPECT_TRUE(accounts.HandOver(program_folder, me->pw_name, error)) << error;
  EXPECT_EQ(std::filesystem::status(program_folder / "Conexion.ini").permissions(), std::filesystem::perms(0600));
  EXPECT_EQ(std::filesystem::status(outside).permissions() & std::filesystem::perms(0077),
            std::filesystem::perms(0044));
  EXPECT_FALSE(accounts.HandOver(program_folder, "no_existe_este_usuario", error));
  EXPECT_EQ(error, "no existe el usuario no_existe_este_usuario");
}

TEST_F(ServiceUnitTest, FailingSystemctlIsReported) {
  FakeSystemd systemd(folder_);
  systemd.fail = true;
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  EXPECT_EQ(unit.Install("/opt/tarv/APITarvQorin"),
            "No se puede instalar el servicio: systemctl terminó con error (código 1)");
}

TEST_F(ServiceUnitTest, UnwritableUnitFolderIsReported) {
  FakeSystemd systemd(folder_ / "missing");
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  const std::string error = unit.Install("/opt/tarv/APITarvQorin");
  EXPECT_EQ(error.rfind("No se puede instalar el servicio: no se pudo escribir ", 0), 0u) << error;
  EXPECT_TRUE(systemd.calls.empty());
}

}  // namespace
}  // namespace tarv::service
