#include "service/service_unit.h"

#include <gtest/gtest.h>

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

TEST_F(ServiceUnitTest, UnitRunsTheProgramInItsFolderAndReportsReadiness) {
  EXPECT_EQ(ServiceUnit::Text("/opt/tarv/APITarvQorin"),
            "[Unit]\n"
            "Description=API_TARV_QORIN\n"
            "Wants=network-online.target\n"
            "After=network-online.target\n"
            "\n"
            "[Service]\n"
            "Type=notify\n"
            "ExecStart=\"/opt/tarv/APITarvQorin\"\n"
            "WorkingDirectory=/opt/tarv\n"
            "\n"
            "[Install]\n"
            "WantedBy=multi-user.target\n");
}

TEST_F(ServiceUnitTest, PathsWithBlanksQuotesAndSpecifiersStayOneLiteralPath) {
  const auto text = ServiceUnit::Text("/srv/mi empresa/100% \"x\"$HOME/APITarvQorin");
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("ExecStart=\"/srv/mi empresa/100%% \\\"x\\\"$$HOME/APITarvQorin\"\n"), std::string::npos)
      << *text;
  EXPECT_NE(text->find("WorkingDirectory=/srv/mi empresa/100%% \"x\"$HOME\n"), std::string::npos) << *text;
  EXPECT_FALSE(ServiceUnit::Text("/srv/a\nExecStartPre=/bin/evil/APITarvQorin").has_value());
  EXPECT_FALSE(ServiceUnit::Text("/srv/a\\/APITarvQorin").has_value());
}

TEST_F(ServiceUnitTest, InstallWritesTheUnitThenReloadsAndEnables) {
  FakeSystemd systemd(folder_);
  ServiceUnit unit(systemd);
  EXPECT_EQ(unit.Install("/opt/tarv/APITarvQorin"), "");
  EXPECT_EQ(ReadFile(UnitFile()), *ServiceUnit::Text("/opt/tarv/APITarvQorin"));
  EXPECT_EQ(std::filesystem::status(UnitFile()).permissions(), std::filesystem::perms(0644));
  EXPECT_EQ(systemd.calls, (std::vector<std::vector<std::string>>{
                               {"daemon-reload"}, {"enable", "API_TARV_QORIN.service"}}));
}

TEST_F(ServiceUnitTest, UninstallDisablesRemovesAndReloads) {
  FakeSystemd systemd(folder_);
  ServiceUnit unit(systemd);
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
  ServiceUnit unit(systemd);
  EXPECT_EQ(unit.Install("/opt/tarv/APITarvQorin"),
            "No se puede instalar el servicio API_TARV_QORIN: systemd no está en ejecución en este equipo.");
  EXPECT_EQ(unit.Uninstall(),
            "No se puede desinstalar el servicio API_TARV_QORIN: systemd no está en ejecución en este equipo.");
  EXPECT_FALSE(std::filesystem::exists(UnitFile()));
  EXPECT_TRUE(systemd.calls.empty());
}

TEST_F(ServiceUnitTest, FailingSystemctlIsReported) {
  FakeSystemd systemd(folder_);
  systemd.fail = true;
  ServiceUnit unit(systemd);
  EXPECT_EQ(unit.Install("/opt/tarv/APITarvQorin"),
            "No se puede instalar el servicio: systemctl terminó con error (código 1)");
}

TEST_F(ServiceUnitTest, UnwritableUnitFolderIsReported) {
  FakeSystemd systemd(folder_ / "missing");
  ServiceUnit unit(systemd);
  const std::string error = unit.Install("/opt/tarv/APITarvQorin");
  EXPECT_EQ(error.rfind("No se puede instalar el servicio: no se pudo escribir ", 0), 0u) << error;
  EXPECT_TRUE(systemd.calls.empty());
}

}  // namespace
}  // namespace tarv::service
