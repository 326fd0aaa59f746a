/*
 * Turns the login's opened company into a running main window. Each TakeOver drops the previous
 * window and checks and stores the new company. It then builds the checks, the three work pages
 * and the hidden tools against that company's database, fills the status bar and shows the window.
 */
#include "configurator/mainwindow/main_window_opener.h"

#include <utility>

#include "configurator/mainwindow/startup_checks.h"

namespace tarv::configurator {

MainWindowOpener::MainWindowOpener(desktop::MessageBoxes& boxes, MainWindowParts parts,
                                   EndProgram end_program)
    : boxes_(boxes), parts_(std::move(parts)), end_program_(std::move(end_program)) {}

MainWindowOpener::~MainWindowOpener() = default;

void MainWindowOpener::TakeOver(connection::OpenedCompany company) {
  // The window goes before the checks it refers to, and both go before the company they hold
  // references into is replaced.
  window_.reset();
  startup_.reset();
  company_ = std::move(company);
  fb::Attachment& database = *company_.database;
  startup_ = std::make_unique<StartupChecks>(database, boxes_);
  const WorkPages pages = {parts_.visor_de_eventos(database), parts_.carga_inicial(database),
                           parts_.parametros_generales(database)};
  // Without a hidden_tools factory the tools stay empty, so their menu items open nothing.
  HiddenTools tools = parts_.hidden_tools ? parts_.hidden_tools(database) : HiddenTools{};
  window_ = std::make_unique<MainWindow>(database, boxes_, *startup_, pages, end_program_,
                                         std::move(tools));
  window_->MostrarConexion(connection::StatusBarTextsFor(company_));
  window_->show();
}

}  // namespace tarv::configurator
