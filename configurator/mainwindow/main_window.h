#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "configurator/connection/main_window_port.h"
#include "configurator/mainwindow/page_switcher.h"

class QAction;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace tarv::fb {
class Attachment;
}

namespace tarv::desktop {
class MessageBoxes;
}

namespace tarv::configurator {

class StartupChecks;

// The three work pages, in the page list's order. The main window takes them over as its children.
struct WorkPages {
  QWidget* visor_de_eventos = nullptr;
  QWidget* carga_inicial = nullptr;
  QWidget* parametros_generales = nullptr;
};

// What the two menu items that are never shown ("Centro de reportes", "Configurar impresora") open;
// an empty function opens nothing.
struct HiddenTools {
  std::function<void()> centro_de_reportes;
  std::function<void()> configurar_impresora;
};

// Ends the program with `exit_status` once the call returns; the composition root turns it into the
// application's exit.
using EndProgram = std::function<void(int exit_status)>;

// The configurator's main window: the page list on the left ("Visor de eventos", "Carga inicial",
// "Parámetros generales"), the title of the page shown above the page host, the status bar that
// names the connected company and user, and the menu ("Salir", "Herramientas", "Información").
//
// Each time it is shown, once it is on screen, it runs the start-up checks: when they pass, the
// page "Visor de eventos" appears; when they refuse the company, the program ends with
// kStartupRefusedStatus. Closing the window asks first; on "Sí" the company connection is closed
// and the program ends with 0.
class MainWindow : public QMainWindow {
 public:
  // The exit status of a program whose start-up checks refused the company.
  static constexpr int kStartupRefusedStatus = 1;

  // `company`, `boxes` and `startup` must outlive the window; `company` is the connection the login
  // opened, which the window closes at exit.
  MainWindow(fb::Attachment& company, desktop::MessageBoxes& boxes, StartupChecks& startup,
             WorkPages pages, EndProgram end_program, HiddenTools tools = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // The login's hand-over: the status bar shows the connected company and the user in its two
  // panels and names the company database in its tool tip.
  void MostrarConexion(const connection::StatusBarTexts& texts);

 protected:
  void showEvent(QShowEvent* event) override;
  // FormClose: Cerrar_la_aplicacion.
  void closeEvent(QCloseEvent* event) override;

 private:
  class HostedPage;

  // The start-up sequence: the checks, then the page "Visor de eventos" or the end of the program.
  void FormShow();
  void BuildMenu();
  QWidget* BuildPageList();
  QWidget* BuildHeader();
  QWidget* BuildPageArea();
  void BuildStatusBar();
  // Marks the item of the page in front in the page list.
  void MarkShownItem();

  fb::Attachment& company_;
  desktop::MessageBoxes& boxes_;
  StartupChecks& startup_;
  EndProgram end_program_;
  HiddenTools tools_;

  QStackedWidget* host_;
  QToolButton* title_;
  std::array<QToolButton*, PageSwitcher::kItemCount> items_{};
  QLabel* company_panel_ = nullptr;
  QLabel* user_panel_ = nullptr;
  std::array<std::unique_ptr<HostedPage>, PageSwitcher::kItemCount> hosted_;
  std::unique_ptr<PageSwitcher> switcher_;
};

}  // namespace tarv::configurator
