// Tarv_Configurador: the login comes first; the main window takes over once a company is open.

#include <QApplication>
#include <QCoreApplication>

#include "configurator/connection/company_chooser_dialog.h"
#include "configurator/connection/config_qx_file.h"
#include "configurator/connection/connection_editor.h"
#include "configurator/connection/login_controller.h"
#include "configurator/connection/login_window.h"
#include "configurator/main_window/placeholder_main_window.h"
#include "platform/desktop/qt_message_boxes.h"
#include "platform/ini/local_file_system.h"
#include "platform/registry/registry.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tarv - Configurador"));

  tarv::desktop::QtMessageBoxes boxes;
  tarv::registry::Registry registry(tarv::registry::RegistryPathFromEnvironment());
  tarv::ini::LocalFileSystem files;
  tarv::connection::ConfigQxFile config_qx(files, QCoreApplication::applicationDirPath().toStdString());
  tarv::connection::CompanyChooserDialog chooser;
  tarv::configurator::PlaceholderMainWindow main_window;
  tarv::connection::LoginController login(registry, config_qx, boxes, chooser, main_window);
  tarv::connection::ConnectionEditorController editor(registry, boxes);
  tarv::connection::LoginWindow login_window(login, editor);
  login_window.show();
  return application.exec();
}
