#include "service/service_unit.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/testing/installable_scratch_parent.h"
#include "fixtures/testing/scratch_folder.h"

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
  bool HandOver(const std::filesystem::path& program, const std::string& user, std::string&) override {
    calls.push_back("hand over " + program.string() + " " + user);
    return true;
  }
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The owner of `path` itself (a link is not followed).
uid_t OwnerOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_uid;
}

// A unit folder, and a folder for programs outside /tmp (which the service cannot see).
class ServiceUnitTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarv-unit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path UnitFile() const { return folder_ / "API_TARV_QORIN.service"; }
  // The program in the folder `name` of the programs' scratch folder, which is not made.
  std::filesystem::path ProgramIn(const std::string& name) const {
    return programs_.path() / name / "APITarvQorin";
  }

  std::filesystem::path folder_;
  fixture::ScratchFolder programs_{fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER)};
};

TEST_F(ServiceUnitTest, UnitRunsTheProgramSandboxedAsItsUserAndRestartsItAfterAFailure) {
  EXPECT_EQ(ServiceUnit::Text("/opt/tarv/APITarvQorin", "api_tarv_qorin", 8080),
            "[Unit]\n"
            "Description=API_TARV_QORIN\n"
            "Wants=network-online.target\n"
            "After=network-online.target\n"
            "After=firebird3.0.service\n"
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
  const auto text = ServiceUnit::Text("/srv/mi empresa/100% \"x\"$HOME/APITarvQorin", "u", 8080);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("ExecStart=\"/srv/mi empresa/100%% \\\"x\\\"$$HOME/APITarvQorin\"\n"), std::string::npos)
      << *text;
  EXPECT_NE(text->find("WorkingDirectory=/srv/mi empresa/100%% \"x\"$HOME\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("ReadWritePaths=\"/srv/mi empresa/100%% \\\"x\\\"$HOME\"\n"), std::string::npos) << *text;
  EXPECT_FALSE(ServiceUnit::Text("/srv/a\nExecStartPre=/bin/evil/APITarvQorin", "u", 8080).has_value());
  EXPECT_FALSE(ServiceUnit::Text("/srv/a\\/APITarvQorin", "u", 8080).has_value());
  EXPECT_FALSE(ServiceUnit::Text("/srv/a/APITarvQorin", "u\nUser=root", 8080).has_value());
}

// Only a port below 1024 needs a capability, and then only the one that binds it.
TEST_F(ServiceUnitTest, APrivilegedPortGetsTheCapabilityToBindItAndNothingMore) {
  const std::string capability =
      "AmbientCapabilities=CAP_NET_BIND_SERVICE\nCapabilityBoundingSet=CAP_NET_BIND_SERVICE\n";
  for (const int port : {1, 80, 443, 1023}) {
    const std::string text = *ServiceUnit::Text("/opt/tarv/APITarvQorin", "u", port);
    EXPECT_NE(text.find("ReadWritePaths=\"/opt/tarv\"\n" + capability + "\n[Install]"), std::string::npos) << port;
  }
  for (const int port : {0, 1024, 8080, 65535}) {
    EXPECT_EQ(ServiceUnit::Text("/opt/tarv/APITarvQorin", "u", port)->find("Capabilit"), std::string::npos) << port;
  }
}

// systemd's own check of a unit, where the machine has it: every line must be one systemd knows.
TEST_F(ServiceUnitTest, SystemdAcceptsTheUnit) {
  if (system("command -v systemd-analyze > /dev/null") != 0) GTEST_SKIP() << "systemd-analyze is not installed";
  const std::filesystem::path program = ProgramIn("Servidor Qorin 100%");
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::copy_file("/bin/true", program);
  for (const int port : {80, 8080}) {
    std::ofstream(UnitFile()) << *ServiceUnit::Text(program, "root", port);
    const std::string command = "systemd-analyze verify '" + UnitFile().string() + "' 2>&1";
    FILE* verify = popen(command.c_str(), "r");
    ASSERT_NE(verify, nullptr);
    std::string said;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, verify) != nullptr) said += buffer;
    EXPECT_EQ(pclose(verify), 0) << said;
    EXPECT_EQ(said, "") << port;
  }
}

TEST_F(ServiceUnitTest, InstallWritesTheUnitThenReloadsAndEnables) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  const std::filesystem::path program = ProgramIn("tarv");
  std::filesystem::create_directories(program.parent_path());
  std::ofstream(program.parent_path() / "puerto.txt") << "80\r\n";
  EXPECT_EQ(unit.Install(program), "");
  EXPECT_EQ(ReadFile(UnitFile()), *ServiceUnit::Text(program, "api_tarv_qorin", 80));
  EXPECT_EQ(accounts.calls, (std::vector<std::string>{"user api_tarv_qorin " + program.parent_path().string(),
                                                      "hand over " + program.string() + " api_tarv_qorin"}));
  EXPECT_EQ(std::filesystem::status(UnitFile()).permissions(), std::filesystem::perms(0644));
  EXPECT_EQ(systemd.calls, (std::vector<std::vector<std::string>>{
                               {"daemon-reload"}, {"enable", "API_TARV_QORIN.service"}}));
}

TEST_F(ServiceUnitTest, UninstallDisablesRemovesAndReloads) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  ASSERT_EQ(unit.Install(ProgramIn("tarv")), "");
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
  EXPECT_EQ(unit.Install(ProgramIn("tarv")),
            "No se puede instalar el servicio: useradd terminó con error (código 9)");
  EXPECT_FALSE(std::filesystem::exists(UnitFile()));
  EXPECT_TRUE(systemd.calls.empty());
}

// A folder that is not the service's is refused before anything changes: no user, no owner, no unit.
TEST_F(ServiceUnitTest, AFolderHoldingOtherFilesIsRefusedAndKeepsItsOwners) {
  const std::filesystem::path program = ProgramIn("datos");
  std::filesystem::create_directories(program.parent_path());
  std::ofstream(program) << "program";
  std::ofstream(program.parent_path() / "AD2000.FDB") << "company";
  ASSERT_EQ(chown((program.parent_path() / "AD2000.FDB").c_str(), 4242, 4242), 0);
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  EXPECT_EQ(unit.Install(program),
            "No se puede instalar el servicio: La carpeta " + program.parent_path().string() +
                " contiene archivos que no son del servicio (por ejemplo \"AD2000.FDB\"): el servicio se instala "
                "sólo en una carpeta nueva, vacía o que ya es suya. Elija otra carpeta, por ejemplo "
                "/opt/ServidorQorin.");
  EXPECT_TRUE(accounts.calls.empty());
  EXPECT_TRUE(systemd.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(UnitFile()));
  EXPECT_EQ(OwnerOf(program.parent_path() / "AD2000.FDB"), 4242u);
}

// The real hand-over, to the system account "nobody": the folder and the service's own files change
// owner; links are changed themselves and what they point to keeps its owner.
TEST_F(ServiceUnitTest, HandOverGivesTheServiceItsFolderAndOwnFilesWithoutFollowingLinks) {
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "this machine has no account nobody";
  if (geteuid() != 0) GTEST_SKIP() << "changing owners needs root";
  const std::filesystem::path program = ProgramIn("ServidorQorin");
  const std::filesystem::path folder = program.parent_path();
  const std::filesystem::path outside = programs_.path() / "fuera.txt";
  std::filesystem::create_directories(folder / "js");
  std::filesystem::create_directories(folder / "img");
  std::ofstream(program) << "program";
  std::ofstream(folder / "js" / "serverfunctions.js") << "x";
  std::ofstream(folder / "img" / "logo_qorin.png") << "x";
  std::ofstream(folder / "Conexion.ini") << "[CONEXION]\n";
  std::filesystem::permissions(folder / "Conexion.ini", std::filesystem::perms(0644));
  std::ofstream(folder / "Log_Fecha_01_02_26_Hora_10_00.txt") << "x";
  std::ofstream(outside) << "x";
  std::filesystem::create_symlink(outside, folder / "puerto.txt");
  SystemAccounts accounts;
  std::string error;
  EXPECT_TRUE(accounts.EnsureSystemUser("nobody", folder, error)) << error;  // exists: nothing to do
  ASSERT_TRUE(accounts.HandOver(program, "nobody", error)) << error;
  for (const std::filesystem::path& own :
       {folder, program, folder / "js", folder / "js" / "serverfunctions.js", folder / "img",
        folder / "img" / "logo_qorin.png", folder / "Conexion.ini", folder / "Log_Fecha_01_02_26_Hora_10_00.txt",
        folder / "puerto.txt"}) {
    EXPECT_EQ(OwnerOf(own), nobody->pw_uid) << own;
  }
  EXPECT_EQ(OwnerOf(outside), 0u);
  EXPECT_EQ(std::filesystem::status(folder / "Conexion.ini").permissions(), std::filesystem::perms(0600));
  EXPECT_EQ(std::filesystem::status(outside).permissions() & std::filesystem::perms(0077),
            std::filesystem::perms(0044));
  EXPECT_FALSE(accounts.HandOver(program, "no_existe_este_usuario", error));
  EXPECT_EQ(error, "no existe el usuario no_existe_este_usuario");
}

TEST_F(ServiceUnitTest, FailingSystemctlIsReported) {
  FakeSystemd systemd(folder_);
  systemd.fail = true;
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  EXPECT_EQ(unit.Install(ProgramIn("tarv")),
            "No se puede instalar el servicio: systemctl terminó con error (código 1)");
}

TEST_F(ServiceUnitTest, UnwritableUnitFolderIsReported) {
  FakeSystemd systemd(folder_ / "missing");
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  const std::string error = unit.Install(ProgramIn("tarv"));
  EXPECT_EQ(error.rfind("No se puede instalar el servicio: no se pudo escribir ", 0), 0u) << error;
  EXPECT_TRUE(systemd.calls.empty());
}

}  // namespace
}  // namespace tarv::service
