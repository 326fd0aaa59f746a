// Tarv_Configurador: the login comes first; the main window takes over once a company is open.

#include <QApplication>
#include <QCoreApplication>
#include <filesystem>

#include "configurator/connection/company_chooser_dialog.h"
#include "configurator/connection/config_qx_file.h"
#include "configurator/connection/connection_editor.h"
#include "configurator/connection/login_controller.h"
#include "configurator/connection/login_window.h"
#include "configurator/initialload/tfm_carga_inicial.h"
#include "configurator/log/log_page.h"
#include "configurator/mainwindow/main_window_opener.h"
#include "configurator/reports/printers_dialog.h"
#include "configurator/reports/qt_printer_list.h"
#include "configurator/reports/reports_dialog.h"
#include "configurator/settings/tfm_param_generales.h"
#include "platform/desktop/qt_message_boxes.h"
#include "platform/desktop/termination_signals.h"
#include "platform/firebird/signal_shutdown.h"
#include "platform/https/curl_https_client.h"
#include "platform/ini/local_file_system.h"
#include "platform/registry/registry.h"

int main(int argc, char* argv[]) {
  // Qt needs the application object before any widget is made, and it must outlive them all, so it
  // is made first.
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tarv - Configurador"));
  // A logout or a shutdown ends the program at once; its connections close as main unwinds, so the
  // client library must not shut them down under the windows first.
  tarv::desktop::TerminationSignals termination;
  tarv::fb::LeaveConnectionsToTheProgramOnSignals();
  // This folder is handed to the settings file, the report window and the general settings window.
  const std::filesystem::path program_folder = QCoreApplication::applicationDirPath().toStdString();

  tarv::desktop::QtMessageBoxes boxes;
  tarv::registry::Registry registry(tarv::registry::RegistryPathFromEnvironment());
  tarv::ini::LocalFileSystem settings_files(tarv::ini::kSettingsFileMaxBytes);
  tarv::https::CurlHttpsClient platform;
  tarv::connection::ConfigQxFile config_qx(settings_files, program_folder.string());
  tarv::connection::CompanyChooserDialog chooser;
  tarv::reports::QtPrinterList printers;
  // Made at start like the other windows; only the main window's hidden items open them.
  tarv::reports::TfmReportes reportes(program_folder, boxes);
  tarv::reports::TfmImpresoras impresoras(printers, registry, boxes);
  // Each entry makes one window for an open company. The lambdas capture objects of main by
  // reference, and these live until main returns after the event loop.
  tarv::configurator::MainWindowOpener main_window(
      boxes,
      {.visor_de_eventos =
           [&](tarv::fb::Attachment& company) {
             return new tarv::configurator::TfmLog(company, boxes);
           },
       .carga_inicial =
           [&](tarv::fb::Attachment& company) {
             return new tarv::configurator::initialload::TfmCargaInicial(company, boxes);
           },
       .parametros_generales =
           [&](tarv::fb::Attachment& company) {
             return new tarv::settings::TfmParamGenerales(company, boxes, platform, program_folder);
           },
       .hidden_tools =
           [&](tarv::fb::Attachment&) {
             // The hidden tools open the report and printer dialogs made at start as modal dialogs
             // through exec.
             return tarv::configurator::HiddenTools{
                 .centro_de_reportes = [&] { reportes.exec(); },
                 .configurar_impresora = [&] { impresoras.exec(); }};
           }},
      [](int exit_status) { QCoreApplication::exit(exit_status); });
  // The login is given main_window, through which it opens the main window.
  tarv::connection::LoginController login(registry, config_qx, boxes, chooser, main_window);
  tarv::connection::ConnectionEditorController editor(registry, boxes);
  // The login window is declared last, so it is destroyed first, before the controllers it was
  // handed.
  tarv::connection::LoginWindow login_window(login, editor);
  login_window.show();
  // Its result is returned as the program's exit status.
  return termination.Exec();
}
