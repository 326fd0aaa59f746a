// Tarv_Instalador: the wizard that installs APITarvQorin as the systemd service API_TARV_QORIN.

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <stop_token>

#include "configurator/connection/config_qx_file.h"
#include "platform/desktop/gui_thread_message_boxes.h"
#include "platform/desktop/qt_message_boxes.h"
#include "platform/desktop/termination_signals.h"
#include "platform/ini/local_file_system.h"
#include "platform/registry/registry.h"
#include "platform/svcctl/systemd_service_manager.h"
#include "platform/svcctl/wait_clock.h"
#include "service/install/service_accounts.h"
#include "setup_wizard/hidden_login.h"
#include "setup_wizard/service_control.h"
#include "setup_wizard/shell_script_runner.h"
#include "setup_wizard/wizard_controller.h"
#include "setup_wizard/wizard_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Qorin"));
  tarv::desktop::TerminationSignals termination;  // a logout or a shutdown ends the wizard at once
  const std::string folder = QCoreApplication::applicationDirPath().toStdString();

  tarv::desktop::QtMessageBoxes shown_boxes;
  tarv::desktop::GuiThreadMessageBoxes boxes(shown_boxes);
  tarv::ini::LocalFileSystem files;
  tarv::registry::Registry registry(tarv::registry::RegistryPathFromEnvironment());
  tarv::ini::LocalFileSystem settings_files(tarv::ini::kSettingsFileMaxBytes);
  tarv::connection::ConfigQxFile config_qx(settings_files, folder);
  tarv::setup_wizard::HiddenLogin login(registry, config_qx, boxes);
  tarv::svcctl::SystemdServiceManager services;
  tarv::svcctl::SteadyWaitClock clock;
  // Ends a step's waits and the programs it runs once the wizard is ending.
  std::stop_source ending;
  tarv::setup_wizard::ServiceControl service_control(services, clock, ending.get_token());
  tarv::setup_wizard::ShellScriptRunner scripts(clock, ending.get_token());
  tarv::service::SystemAccounts accounts;
  tarv::setup_wizard::WizardController wizard(
      {.wizard_folder = folder,
       .running_as_root = geteuid() == 0,
       .boxes = boxes,
       .files = files,
       .login = login,
       .service_control = service_control,
       .scripts = scripts,
       .accounts = accounts,
       .service_user = tarv::service::ServiceUserFromEnvironment()});
  if (!wizard.Create()) return EXIT_FAILURE;
  tarv::setup_wizard::WizardWindow window(wizard);
  window.show();
  const int status = termination.Exec();
  // A signal may end the loop while a step runs: the window waits for the step, which ends its wait
  // or its program at once and must not wait for a person that is gone.
  ending.request_stop();
  boxes.StopShowing();
  return status;
}
