/*
 * Checks ServiceUnit in two halves. The first is Text, which builds the systemd unit for a program
 * path, user and port. It returns no value for any path or user systemd would refuse or read
 * differently. It escapes '%' and adapts the sandbox to folders under /home and to privileged
 * ports. The second half drives Install and Uninstall through FakeSystemd and FakeAccounts, which
 * record their calls, over a scratch unit folder. Install refuses a folder holding other files,
 * creates the user, writes the unit, reloads, reads the unit back and enables it, removing the
 * unit again when systemd does not load it as written. Uninstall stops, disables, removes and
 * reloads.
 */
#include "service/service_unit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/testing/installable_scratch_parent.h"
#include "fixtures/testing/scratch_folder.h"
#include "tests/service/support/entry_facts.h"
#include "tests/service/support/status_checks.h"
#include "tests/service/support/unit_doubles.h"

namespace tarv::service {
namespace {

namespace fs = std::filesystem;
using testing::FactsOf;
using testing::FailedWith;
using testing::FakeAccounts;
using testing::FakeSystemd;
using testing::IsOk;
using testing::ReadFile;
using testing::RefusedWith;

// A unit folder, and a folder for programs outside /tmp (which the service cannot see).
class ServiceUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in `pattern`. Each test gets its own unit folder, removed in
    // TearDown.
    char pattern[] = "/tmp/tarv-unit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  // FakeSystemd is given folder_, and the unit is expected there under this name.
  fs::path UnitFile() const { return folder_ / "API_TARV_QORIN.service"; }
  // The program in the folder `name` of the programs' scratch folder, made with the program in it.
  fs::path ProgramIn(const std::string& name) const {
    const fs::path program = programs_.path() / name / "APITarvQorin";
    fs::create_directories(program.parent_path());
    // The content only needs to exist; mode 0755 makes the file executable.
    std::ofstream(program) << "program";
    fs::permissions(program, fs::perms(0755));
    return program;
  }

  fs::path folder_;
  fixture::ScratchFolder programs_{fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER)};
};

// The unit's sandbox, line by line: what a unit that a port of 1024 or above gets.
const char kSandbox[] =
    "NoNewPrivileges=yes\n"
    "PrivateTmp=yes\n"
    "PrivateDevices=yes\n"
    "ProtectSystem=strict\n"
    "ReadWritePaths=\"/opt/tarv\"\n"
    "ProtectHome=yes\n"
    "ProtectKernelTunables=yes\n"
    "ProtectKernelModules=yes\n"
    "ProtectKernelLogs=yes\n"
    "ProtectControlGroups=yes\n"
    "ProtectClock=yes\n"
    "ProtectHostname=yes\n"
    "ProtectProc=invisible\n"
    "ProcSubset=pid\n"
    "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6\n"
    "RestrictNamespaces=yes\n"
    "RestrictRealtime=yes\n"
    "RestrictSUIDSGID=yes\n"
    "LockPersonality=yes\n"
    "MemoryDenyWriteExecute=yes\n"
    "RemoveIPC=yes\n"
    "SystemCallArchitectures=native\n"
    "SystemCallFilter=@system-service\n"
    "SystemCallFilter=~@privileged @resources\n"
    "SystemCallErrorNumber=EPERM\n";

TEST_F(ServiceUnitTest, UnitRunsTheProgramSandboxedAsItsUserAndRestartsItAfterAFailure) {
  // With port 8080 the sandbox ends in an empty capability set and a private user namespace. The
  // program path is quoted in ExecStart, while its folder in WorkingDirectory is not. User and
  // group share one name, and kSandbox's ReadWritePaths is that same folder.
  EXPECT_EQ(ServiceUnit::Text("/opt/tarv/APITarvQorin", "api_tarv_qorin", 8080),
            std::string("[Unit]\n"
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
                        "UMask=0027\n"
                        "Restart=on-failure\n"
                        "RestartSec=5\n") +
                kSandbox +
                "CapabilityBoundingSet=\n"
                "PrivateUsers=yes\n"
                "\n"
                "[Install]\n"
                "WantedBy=multi-user.target\n");
}

// A folder among the home folders, which the sandbox hides: the service still sees its own.
TEST_F(ServiceUnitTest, AFolderAmongTheHomeFoldersIsTheOnlyOneTheServiceSeesThere) {
  // Under /home, ProtectHome=tmpfs puts an empty file system over the home folders, and BindPaths
  // brings the program folder back in so it stays writable. BindPaths follows ProtectHome
  // directly.
  const std::string text = *ServiceUnit::Text("/home/ana/Qorin/APITarvQorin", "u", 8080);
  EXPECT_NE(text.find("ReadWritePaths=\"/home/ana/Qorin\"\nProtectHome=tmpfs\n"
                      "BindPaths=\"/home/ana/Qorin\"\nProtectKernelTunables=yes\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("ProtectHome=yes"), std::string::npos);
  // Only a path under the /home folder itself counts. A "home" deeper down, or a name that merely
  // begins with "home", keeps ProtectHome=yes.
  for (const char* folder : {"/opt/home/Qorin", "/homeQorin", "/srv/home"}) {
    EXPECT_NE(ServiceUnit::Text(std::string(folder) + "/APITarvQorin", "u", 8080)
                  ->find("ProtectHome=yes\n"),
              std::string::npos)
        << folder;
  }
}

TEST_F(ServiceUnitTest, PathsWithBlanksAndSpecifiersStayOneLiteralPathAndOthersAreRefused) {
  // Blanks, ';', backticks and letters such as ñ pass as they are. Only '%', which systemd reads
  // as a specifier, is doubled, in all three places the path appears.
  const auto text = ServiceUnit::Text("/srv/mi empresa/100% ñ;`x`/APITarvQorin", "u", 8080);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("ExecStart=\"/srv/mi empresa/100%% ñ;`x`/APITarvQorin\"\n"),
            std::string::npos)
      << *text;
  EXPECT_NE(text->find("WorkingDirectory=/srv/mi empresa/100%% ñ;`x`\n"), std::string::npos)
      << *text;
  EXPECT_NE(text->find("ReadWritePaths=\"/srv/mi empresa/100%% ñ;`x`\"\n"), std::string::npos)
      << *text;
  // What systemd refuses, or reads as another path.
  for (const char* program :
       {"/srv/a\nExecStartPre=/bin/evil/APITarvQorin", "/srv/a\\/APITarvQorin",
        "/srv/a\"b/APITarvQorin", "/srv/a'b/APITarvQorin", "/srv/a$b/APITarvQorin",
        "/srv/a /APITarvQorin", "/srv/\xe9/APITarvQorin"}) {
    EXPECT_FALSE(ServiceUnit::Text(program, "u", 8080).has_value()) << program;
  }
  // The user name is checked too: a newline in it would add a line to the unit.
  EXPECT_FALSE(ServiceUnit::Text("/srv/a/APITarvQorin", "u\nUser=root", 8080).has_value());
}

// Only a port below 1024 needs a capability, and then only the one that binds it; every other
// port (none, 0, or one past the privileged ones) gets no capability and a user namespace of its
// own, which would take that one away.
TEST_F(ServiceUnitTest, APrivilegedPortGetsTheCapabilityToBindItAndNothingMore) {
  // For a privileged port the capability is both the only one allowed and ambient, so the
  // unprivileged user holds it from the start, and PrivateUsers is left out.
  const std::string privileged =
      "CapabilityBoundingSet=CAP_NET_BIND_SERVICE\nAmbientCapabilities=CAP_NET_BIND_SERVICE\n\n"
      "[Install]";
  const std::string unprivileged = "CapabilityBoundingSet=\nPrivateUsers=yes\n\n[Install]";
  struct Case {
    int port;
    bool binds_privileged;
  };
  // The bounds traced: 1 and 1023 get the capability, while 0 and 1024 do not; -1 behaves like 0.
  for (const Case c :
       {Case{-1, false}, Case{0, false}, Case{1, true}, Case{80, true}, Case{1023, true},
        Case{1024, false}, Case{8080, false}, Case{65535, false}}) {
    const std::string text = *ServiceUnit::Text("/opt/tarv/APITarvQorin", "u", c.port);
    EXPECT_NE(text.find(std::string(kSandbox) + (c.binds_privileged ? privileged : unprivileged)),
              std::string::npos)
        << c.port;
    // The capability name appears nowhere else in the text, so its presence alone tells the two
    // cases apart.
    EXPECT_EQ(text.find("CAP_NET_BIND_SERVICE") != std::string::npos, c.binds_privileged) << c.port;
  }
}

// systemd's own check of a unit, where the machine has it: every line must be one systemd knows.
TEST_F(ServiceUnitTest, SystemdAcceptsTheUnit) {
  // system returns 0 only when `command -v` finds the tool.
  if (system("command -v systemd-analyze > /dev/null") != 0)
    GTEST_SKIP() << "systemd-analyze is not installed";
  const fs::path program = ProgramIn("Servidor Qorin 100%");
  fs::remove(program);
  // /bin/true gives ExecStart a real executable, in a folder whose name holds a blank and a '%'.
  fs::copy_file("/bin/true", program);
  // Both a privileged and an unprivileged port are verified, so both capability variants must be
  // accepted.
  for (const int port : {80, 8080}) {
    std::ofstream(UnitFile()) << *ServiceUnit::Text(program, "root", port);
    // 2>&1 folds systemd-analyze's warnings into what is read, so any warning fails the
    // empty-output check.
    const std::string command = "systemd-analyze verify '" + UnitFile().string() + "' 2>&1";
    FILE* verify = popen(command.c_str(), "r");
    ASSERT_NE(verify, nullptr);
    std::string said;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, verify) != nullptr) said += buffer;
    // pclose returns the command's exit status, which must be 0.
    EXPECT_EQ(pclose(verify), 0) << said;
    EXPECT_EQ(said, "") << port;
  }
}

TEST_F(ServiceUnitTest, InstallWritesTheUnitThenReloadsChecksAndEnables) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  accounts.exists = false;
  ServiceUnit unit(systemd, accounts);
  const fs::path program = ProgramIn("tarv");
  // The port file ends in CRLF, yet Install reads it as port 80 and writes the privileged variant
  // of the unit.
  std::ofstream(program.parent_path() / "puerto.txt") << "80\r\n";
  EXPECT_TRUE(IsOk(unit.Install(program)));
  EXPECT_EQ(ReadFile(UnitFile()), *ServiceUnit::Text(program, "api_tarv_qorin", 80));
  EXPECT_EQ(accounts.calls,
            (std::vector<std::string>{"user api_tarv_qorin " + program.parent_path().string()}));
  EXPECT_EQ(FactsOf(UnitFile()).mode, 0644u);
  // The order is reload, read back with show, then enable, so enabling happens only after systemd
  // has loaded the unit as written.
  EXPECT_EQ(systemd.calls,
            (std::vector<std::vector<std::string>>{{"daemon-reload"},
                                                   {"show", "API_TARV_QORIN.service"},
                                                   {"enable", "API_TARV_QORIN.service"}}));
  // Only the unit: no temporary file is left in the unit folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// A unit that systemd cannot load, or reads with another path, would be reported as installed while
// nothing can start it, or would start something else: the installation fails and takes it away
// again.
TEST_F(ServiceUnitTest, AUnitThatSystemdDoesNotLoadAsWrittenIsReportedAndRemoved) {
  const fs::path program = ProgramIn("tarv");
  struct Case {
    const char* load_state;
    const char* message;
  };
  const Case cases[] = {
      {"bad-setting",
       "No se puede instalar el servicio: systemd no pudo cargar la unidad API_TARV_QORIN.service "
       "(LoadState=bad-setting); \"systemctl status API_TARV_QORIN.service\" dice por qué."},
      {"error",
       "No se puede instalar el servicio: systemd no pudo cargar la unidad API_TARV_QORIN.service "
       "(LoadState=error); \"systemctl status API_TARV_QORIN.service\" dice por qué."},
  };
  for (const Case& c : cases) {
    FakeSystemd systemd(folder_);
    // load_state is the LoadState that FakeSystemd's show reports. Both failing states take the
    // same path.
    systemd.load_state = c.load_state;
    FakeAccounts accounts;
    ServiceUnit unit(systemd, accounts);
    EXPECT_TRUE(FailedWith(unit.Install(program), c.message));
    EXPECT_FALSE(fs::exists(UnitFile())) << c.load_state;
    // No enable follows. The unit is removed, and a second daemon-reload makes systemd drop it.
    EXPECT_EQ(systemd.calls,
              (std::vector<std::vector<std::string>>{
                  {"daemon-reload"}, {"show", "API_TARV_QORIN.service"}, {"daemon-reload"}}))
        << c.load_state;
  }
}

// A re-install whose unit systemd does not load leaves the unit that was there, and with it the
// link `enable` made, as they were.
TEST_F(ServiceUnitTest, AReinstallThatSystemdDoesNotLoadLeavesTheEarlierUnit) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  const fs::path program = ProgramIn("tarv");
  // The first install uses 8080. The second, with 80, would write a different unit, so an
  // unchanged file shows the earlier unit is back in place.
  std::ofstream(program.parent_path() / "puerto.txt") << "8080\r\n";
  ASSERT_TRUE(IsOk(unit.Install(program)));
  const std::string earlier = ReadFile(UnitFile());
  const fs::path wants = folder_ / "multi-user.target.wants";
  fs::create_directory(wants);
  // The link is made by hand, as `enable` would make it.
  fs::create_symlink(UnitFile(), wants / "API_TARV_QORIN.service");
  std::ofstream(program.parent_path() / "puerto.txt") << "80\r\n";
  systemd.load_state = "bad-setting";
  EXPECT_EQ(unit.Install(program).kind(), Status::Kind::kFailed);
  EXPECT_EQ(ReadFile(UnitFile()), earlier);
  EXPECT_TRUE(fs::exists(wants / "API_TARV_QORIN.service"));
}

// Whatever systemd reads back is compared with the program's own path.
TEST_F(ServiceUnitTest, AUnitReadBackWithAnotherFolderIsReported) {
  // Derived from FakeSystemd, this changes only the WorkingDirectory that show reports, so the
  // unit loads but names another folder.
  class OtherFolder : public FakeSystemd {
   public:
    using FakeSystemd::FakeSystemd;
    Result<std::map<std::string, std::string>> UnitProperties(
        const std::string& unit, const std::vector<std::string>& properties) override {
      auto values = FakeSystemd::UnitProperties(unit, properties);
      values.value()["WorkingDirectory"] = "/opt/otra";
      return values;
    }
  };
  OtherFolder systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  const fs::path program = ProgramIn("tarv");
  EXPECT_TRUE(
      FailedWith(unit.Install(program),
                 "No se puede instalar el servicio: systemd leyó la unidad API_TARV_QORIN.service "
                 "con otra ruta que la del programa " +
                     program.string() + " (carpeta \"/opt/otra\")."));
  // The unit written before the read-back is taken away again.
  EXPECT_FALSE(fs::exists(UnitFile()));
}

// The service stops before its unit goes, so that no process goes on answering under a unit that
// systemd no longer knows; the link `enable` made goes too; a second uninstall says the service is
// not installed.
TEST_F(ServiceUnitTest, UninstallStopsDisablesRemovesAndReloadsThenSaysThereIsNothingToRemove) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  ASSERT_TRUE(IsOk(unit.Install(ProgramIn("tarv"))));
  const fs::path wants = folder_ / "multi-user.target.wants";
  fs::create_directory(wants);
  fs::create_symlink(UnitFile(), wants / "API_TARV_QORIN.service");
  // The install's calls are cleared so only the uninstall's calls are compared.
  systemd.calls.clear();
  EXPECT_TRUE(IsOk(unit.Uninstall()));
  EXPECT_FALSE(fs::exists(UnitFile()));
  EXPECT_FALSE(FactsOf(wants / "API_TARV_QORIN.service").exists);
  EXPECT_EQ(systemd.calls,
            (std::vector<std::vector<std::string>>{{"stop", "API_TARV_QORIN.service"},
                                                   {"disable", "API_TARV_QORIN.service"},
                                                   {"daemon-reload"}}));
  systemd.calls.clear();
  EXPECT_TRUE(FailedWith(unit.Uninstall(),
                         "No se puede desinstalar el servicio: el servicio API_TARV_QORIN no está "
                         "instalado."));
  // With no unit file, the second uninstall answers without any systemctl call.
  EXPECT_TRUE(systemd.calls.empty());
}

// A service that does not stop keeps its unit: it is still what systemd runs.
TEST_F(ServiceUnitTest, AServiceThatDoesNotStopKeepsItsUnit) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  ASSERT_TRUE(IsOk(unit.Install(ProgramIn("tarv"))));
  // With fail set, every systemctl call fails. Stop is the first call, so the unit is never
  // removed.
  systemd.fail = true;
  EXPECT_TRUE(FailedWith(unit.Uninstall(),
                         "No se puede desinstalar el servicio: systemctl terminó con el código 1"));
  EXPECT_TRUE(fs::exists(UnitFile()));
}

TEST_F(ServiceUnitTest, WithoutSystemdNothingIsWrittenAndTheMessageSaysWhy) {
  FakeSystemd systemd(folder_);
  systemd.running = false;
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  // This program path does not exist, yet the message is about systemd: systemd is checked first.
  EXPECT_TRUE(FailedWith(unit.Install("/opt/tarv/APITarvQorin"),
                         "No se puede instalar el servicio API_TARV_QORIN: systemd no está en "
                         "ejecución en este equipo."));
  EXPECT_TRUE(FailedWith(unit.Uninstall(),
                         "No se puede desinstalar el servicio API_TARV_QORIN: systemd no está en "
                         "ejecución en este equipo."));
  EXPECT_FALSE(fs::exists(UnitFile()));
  EXPECT_TRUE(systemd.calls.empty());
}

TEST_F(ServiceUnitTest, AUserThatCannotBeCreatedStopsTheInstallation) {
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  accounts.exists = false;
  // The account failure text is passed through after the install prefix.
  accounts.failure = "useradd terminó con el código 9";
  ServiceUnit unit(systemd, accounts);
  const fs::path program = ProgramIn("tarv");
  EXPECT_TRUE(FailedWith(unit.Install(program),
                         "No se puede instalar el servicio: useradd terminó con el código 9"));
  EXPECT_FALSE(fs::exists(UnitFile()));
  EXPECT_TRUE(systemd.calls.empty());
  // Owner 0 shows the folder was not handed to the user whose creation failed.
  EXPECT_EQ(FactsOf(program.parent_path()).owner, 0u);
}

// A folder that is not the service's is refused before anything changes: no user, no owner, no
// unit.
TEST_F(ServiceUnitTest, AFolderHoldingOtherFilesIsRefusedAndKeepsItsOwners) {
  const fs::path program = ProgramIn("datos");
  std::ofstream(program.parent_path() / "AD2000.FDB") << "company";
  // chown to 4242 needs the test to run as root. The check at the end shows Install never changes
  // this owner.
  ASSERT_EQ(chown((program.parent_path() / "AD2000.FDB").c_str(), 4242, 4242), 0);
  FakeSystemd systemd(folder_);
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  // RefusedWith, not FailedWith: the refusal comes before anything is touched, as the empty call
  // lists show.
  EXPECT_TRUE(RefusedWith(
      unit.Install(program),
      "No se puede instalar el servicio: La carpeta " + program.parent_path().string() +
          " contiene archivos que no son del servicio (por ejemplo \"AD2000.FDB\"): el servicio se "
          "instala sólo en una carpeta nueva, vacía o que ya es suya. Elija otra carpeta, por ejemplo "
          "/opt/ServidorQorin."));
  EXPECT_TRUE(accounts.calls.empty());
  EXPECT_TRUE(systemd.calls.empty());
  EXPECT_FALSE(fs::exists(UnitFile()));
  EXPECT_EQ(FactsOf(program.parent_path() / "AD2000.FDB").owner, 4242u);
}

TEST_F(ServiceUnitTest, FailingSystemctlIsReported) {
  FakeSystemd systemd(folder_);
  // Every systemctl call fails with code 1, so the install stops at its first one.
  systemd.fail = true;
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  EXPECT_TRUE(FailedWith(unit.Install(ProgramIn("tarv")),
                         "No se puede instalar el servicio: systemctl terminó con el código 1"));
}

TEST_F(ServiceUnitTest, UnwritableUnitFolderIsReported) {
  // FakeSystemd points at a folder that does not exist, so writing the unit fails before any
  // systemctl call.
  FakeSystemd systemd(folder_ / "missing");
  FakeAccounts accounts;
  ServiceUnit unit(systemd, accounts);
  EXPECT_TRUE(
      FailedWith(unit.Install(ProgramIn("tarv")),
                 "No se puede instalar el servicio: no existe " + (folder_ / "missing").string()));
  EXPECT_TRUE(systemd.calls.empty());
}

}  // namespace
}  // namespace tarv::service
