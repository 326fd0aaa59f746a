/*
 * Builds the scratch machine the wizard tests run on, plus the two service scripts they choose
 * from. The constructor lays out the wizard folder with its ini file, pictures, program and
 * prepare script, and writes a registry file. wizard() assembles the controller lazily from the
 * public members, so a test may change wizard_boxes, wizard_services, the clock, accounts or
 * running_as_root only before its first call. The shell scripts append to runs.log, which Runs()
 * reads back line by line.
 */
#include "tests/setup_wizard/wizard_world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "fixtures/testing/installable_scratch_parent.h"
#include "setup_wizard/install_files.h"

namespace tarv::setup_wizard::testing {
namespace fs = std::filesystem;
using svcctl::ServiceState;
using svcctl::ServiceStatus;
using Script = svcctl::ScriptedServiceManager::Script;

Script RunningThenStopped() {
  return {.statuses = {ServiceStatus{ServiceState::kStopPending, 1, std::chrono::milliseconds(100)},
                       ServiceStatus{ServiceState::kStopped, 0, {}}},
          .request_checkpoint = 1};
}

Script StopsAndStarts() {
  // Two kStopped statuses come before the start-pending one, so the service is seen stopped before
  // it is seen starting and then running.
  return {
      .statuses = {ServiceStatus{ServiceState::kStopped, 0, {}},
                   ServiceStatus{ServiceState::kStopped, 0, {}},
                   ServiceStatus{ServiceState::kStartPending, 1, std::chrono::milliseconds(100)},
                   ServiceStatus{ServiceState::kRunning, 0, {}}},
      .request_checkpoint = 1};
}

std::string ReadFile(const fs::path& path) {
  // A missing file leaves the stream failed, the two iterators compare equal and the result is
  // empty, which the tests' polling loops rely on.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& contents, bool executable) {
  // The temporary stream truncates, writes and closes within this statement; a failed write is not
  // reported.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  if (executable)
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Initializers run in the header's declaration order: config_qx uses files, login_ uses registry,
// config_qx and boxes, and scripts_ uses script_clock and ending, all declared before them, since
// the private members come last.
WizardWorld::WizardWorld(std::optional<Script> service)
    : scratch(fixture::InstallableScratchParent(TARV_WIZARD_SCRATCH_PARENT)),
      wizard_folder(scratch.path() / "instalador"),
      registry(scratch.PathOf("registry.reg")),
      config_qx(files, (scratch.path() / "instalador").string()),
      services(service ? svcctl::ScriptedServiceManager(kService, *service)
                       : svcctl::ScriptedServiceManager()),
      login_(registry, config_qx, boxes),
      scripts_(script_clock, ending.get_token()) {
  fs::create_directory(wizard_folder);
  // The ini file names kProgram, the file that WriteProgram writes beside it.
  WriteFile(wizard_folder / "Servicio.ini", "[SERVICIO]\r\nAPLICACION=APITarvQorin\r\n");
  fs::create_directory(wizard_folder / "img");
  WriteFile(wizard_folder / "img" / "logo_qorin.png", "logo");
  WriteFile(wizard_folder / "img" / "banner_qorin.png", "banner");
  WriteProgram();
  // Each run of the default prepare script appends the single line prepser to the run log.
  WritePrepareScript("echo prepser >> " + QuotedLog());
  scratch.Write(
      "registry.reg",
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n\"Tipo de acceso\"=dword:00000001\n");
}

WizardController& WizardWorld::wizard() {
  // Built once: wizard_services, wizard_service_clock and wizard_boxes are dereferenced here, so
  // changing those pointers afterwards does not reach the wizard.
  if (wizard_ == nullptr) {
    service_control_ = std::make_unique<ServiceControl>(*wizard_services, *wizard_service_clock,
                                                        ending.get_token());
    wizard_ = std::make_unique<WizardController>(
        WizardController::Parts{.wizard_folder = wizard_folder,
                                .running_as_root = running_as_root,
                                .boxes = *wizard_boxes,
                                .files = files,
                                .login = login_,
                                .service_control = *service_control_,
                                .scripts = scripts_,
                                .accounts = accounts,
                                .service_user = service_user,
                                .between_check_and_change = between_check_and_change});
  }
  return *wizard_;
}

WizardController& WizardWorld::CreatedWizard() {
  // EXPECT lets the test go on after a refusal and prints the recorded messages.
  EXPECT_TRUE(wizard().Create()) << ::testing::PrintToString(boxes.messages());
  wizard().Show();
  return wizard();
}

void WizardWorld::WriteProgram(int exit_code, const std::string& says) {
  // For WriteProgram(1, "no") the script holds the comment line "# version 1no", logs "$0 $*",
  // echoes the shell-quoted "no" to stderr and exits 1; with an empty `says` the stderr line is
  // left out.
  WriteFile(wizard_folder / kProgram,
            "#!/bin/sh\n"
            "# version " +
                std::to_string(exit_code) + says +
                "\n"
                "echo \"$0 $*\" >> " +
                QuotedLog() + "\n" + (says.empty() ? "" : "echo " + ShellQuoted(says) + " >&2\n") +
                "exit " + std::to_string(exit_code) + "\n",
            true);
}

void WizardWorld::WritePrepareScript(const std::string& body) {
  WriteFile(wizard_folder / "prepser.sh", "#!/bin/sh\n" + body + "\n", true);
}

std::vector<std::string> WizardWorld::Runs() const {
  // A missing log reads as empty and yields no lines; getline drops each newline.
  std::istringstream log(ReadFile(scratch.path() / "runs.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

std::string WizardWorld::QuotedLog() const {
  return ShellQuoted((scratch.path() / "runs.log").string());
}

}  // namespace tarv::setup_wizard::testing
