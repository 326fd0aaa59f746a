#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "configurator/connection/main_window_port.h"
#include "configurator/mainwindow/main_window.h"

namespace tarv::configurator {

// Makes one work page for the company connection that the login opened; the main window takes the
// page over.
using PageFactory = std::function<QWidget*(fb::Attachment& company)>;

// What the main window is made of once a company is open.
struct MainWindowParts {
  PageFactory visor_de_eventos;
  PageFactory carga_inicial;
  PageFactory parametros_generales;
  // The windows of the two hidden menu items; empty when there are none.
  std::function<HiddenTools(fb::Attachment& company)> hidden_tools;
};

// The main window's side of the login's hand-over: takes over the opened company, makes the
// start-up checks, the work pages and the main window for it, fills the status bar and shows the
// window, whose start-up checks then run.
class MainWindowOpener : public connection::MainWindowPort {
 public:
  // `boxes` must outlive the opener; `end_program` ends the program (the main window calls it).
  MainWindowOpener(desktop::MessageBoxes& boxes, MainWindowParts parts, EndProgram end_program);
  ~MainWindowOpener() override;

  // A later call replaces the window and the company of the earlier one.
  void TakeOver(connection::OpenedCompany company) override;

  // The window of the company taken over; null before the first TakeOver().
  MainWindow* window() const { return window_.get(); }
  // The company taken over; its database is null before the first TakeOver().
  const connection::OpenedCompany& company() const { return company_; }

 private:
  desktop::MessageBoxes& boxes_;
  MainWindowParts parts_;
  EndProgram end_program_;
  // In the order they are made, so that the window goes before the checks, and both before the
  // company connection they use.
  connection::OpenedCompany company_;
  std::unique_ptr<StartupChecks> startup_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace tarv::configurator
