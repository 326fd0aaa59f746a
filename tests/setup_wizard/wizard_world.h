// A machine for the wizard in a scratch folder: the wizard's folder with Servicio.ini, a stand-in
// service program, prepser.sh and the index page's pictures; a registry file with one Microsip
// connection; a scripted service; recorded message boxes; and the wizard over all of it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "configurator/connection/config_qx_file.h"
#include "fixtures/testing/scratch_folder.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/ini/local_file_system.h"
#include "platform/registry/registry.h"
#include "platform/svcctl/manual_wait_clock.h"
#include "platform/svcctl/scripted_service_manager.h"
#include "platform/svcctl/wait_clock.h"
#include "service/install/service_accounts.h"
#include "setup_wizard/hidden_login.h"
#include "setup_wizard/service_control.h"
#include "setup_wizard/shell_script_runner.h"
#include "setup_wizard/wizard_controller.h"

namespace tarv::setup_wizard::testing {

inline constexpr char kService[] = "API_TARV_QORIN";
inline constexpr char kProgram[] = "APITarvQorin";

// A service API_TARV_QORIN that runs and stops after one look.
svcctl::ScriptedServiceManager::Script RunningThenStopped();
// A service API_TARV_QORIN that is stopped (and so stops at once), then starts after one look.
svcctl::ScriptedServiceManager::Script StopsAndStarts();

class WizardWorld {
 public:
  // With `service`, the machine has the service API_TARV_QORIN, which answers as the script says;
  // without, it has none.
  explicit WizardWorld(
      std::optional<svcctl::ScriptedServiceManager::Script> service = std::nullopt);

  // The wizard over this machine, made on first use (with running_as_root as it is then); Create()
  // not yet run.
  WizardController& wizard();
  // The wizard, created and shown (panel 1); the test fails when Create() refuses.
  WizardController& CreatedWizard();

  // The stand-in program beside the wizard: a shell script that appends the way it was run ("$0"
  // and its arguments, one line) to the log "runs.log" and then ends with `exit_code`, after
  // writing `says` to its errors.
  void WriteProgram(int exit_code = 0, const std::string& says = "");
  // prepser.sh beside the wizard, with `body` as its commands.
  void WritePrepareScript(const std::string& body);
  // Each line of the log "runs.log", which the stand-ins write to.
  std::vector<std::string> Runs() const;
  // The log's path, quoted for the shell, for scripts that write to it.
  std::string QuotedLog() const;

  // A folder below the scratch folder (not made).
  std::filesystem::path FolderNamed(const std::string& name) const { return scratch.path() / name; }

  // Outside /tmp, which the wizard refuses as a destination: in the tests' build folder.
  fixture::ScratchFolder scratch;
  std::filesystem::path wizard_folder;
  desktop::RecordingMessageBoxes boxes;
  // What the wizard shows its messages through (set before the wizard is made): `boxes` itself, or
  // something in front of it.
  desktop::MessageBoxes* wizard_boxes = &boxes;
  bool running_as_root = true;
  ini::LocalFileSystem files;
  registry::Registry registry;
  connection::ConfigQxFile config_qx;
  svcctl::ScriptedServiceManager services;
  svcctl::ManualWaitClock service_clock;
  svcctl::SteadyWaitClock script_clock;
  // The service manager and the clock of its waits that the wizard uses (set before the wizard is
  // made): `services` and `service_clock`, or the machine's own.
  svcctl::ServiceManager* wizard_services = &services;
  svcctl::WaitClock* wizard_service_clock = &service_clock;
  // The machine's accounts; the system account "nobody" plays the service's user (set before the
  // wizard is made).
  service::SystemAccounts accounts;
  std::string service_user = "nobody";
  service::OpenedFolder::Hook between_check_and_change;
  // Ends the wizard's waits and scripts, as the program does when it ends during a step.
  std::stop_source ending;

 private:
  HiddenLogin login_;
  ShellScriptRunner scripts_;
  std::unique_ptr<ServiceControl> service_control_;
  std::unique_ptr<WizardController> wizard_;
};

// The contents of the file at `path`; empty when it is missing.
std::string ReadFile(const std::filesystem::path& path);
// Writes `contents` to `path`, executable when `executable`.
void WriteFile(const std::filesystem::path& path, const std::string& contents,
               bool executable = false);

}  // namespace tarv::setup_wizard::testing
