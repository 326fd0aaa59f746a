#include "configurator/mainwindow/main_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "configurator/log/log_cleanup_dialog.h"
#include "configurator/mainwindow/about_box.h"
#include "configurator/mainwindow/startup_checks.h"
#include "platform/desktop/display_text.h"
#include "platform/desktop/message_boxes.h"
#include "platform/desktop/override_cursor.h"
#include "platform/desktop/window_frame.h"
#include "platform/firebird/attachment.h"

namespace tarv::configurator {
namespace {

constexpr const char* kCaption = "Tarv Configurador   V2.02.07";
// The window's working area: the page list, the page and the status bar, below the menu.
constexpr int kClientWidth = 871;
constexpr int kClientHeight = 577;
// The status bar's panels: the company, then the user.
constexpr int kCompanyPanelWidth = 215;
constexpr int kUserPanelWidth = 50;
// The colour of the banner's right end, which the header carries on when the window is wider.
constexpr const char* kBannerEndColour = "#1d6a86";

// The page list's items: the page and its picture.
struct PageItem {
  PageSwitcher::Item item;
  QStyle::StandardPixmap picture;
};
constexpr PageItem kPageItems[] = {
    {PageSwitcher::kVisorDeEventos, QStyle::SP_FileDialogDetailedView},
    {PageSwitcher::kCargaInicial, QStyle::SP_ArrowUp},
    {PageSwitcher::kParametrosGenerales, QStyle::SP_FileDialogInfoView},
};

}  // namespace

// A page in the window's page host.
class MainWindow::HostedPage : public WorkPage {
 public:
  HostedPage(QStackedWidget& host, QWidget& page) : host_(host), page_(page) {}

  // The page's own closeEvent decides; a page that refuses ignores the event.
  bool Close() override { return page_.close(); }

  // The page may be the one already in front, closed a moment ago: show it again as well.
  void Show() override {
    host_.setCurrentWidget(&page_);
    page_.show();
  }

 private:
  QStackedWidget& host_;
  QWidget& page_;
};

MainWindow::MainWindow(fb::Attachment& company, desktop::MessageBoxes& boxes,
                       StartupChecks& startup, WorkPages pages, EndProgram end_program,
                       HiddenTools tools, QWidget* parent)
    : QMainWindow(parent),
      company_(company),
      boxes_(boxes),
      startup_(startup),
      end_program_(std::move(end_program)),
      tools_(std::move(tools)),
      host_(new QStackedWidget),
      title_(new QToolButton) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kCaption));

  // Until the start-up checks pass, the host shows no page.
  host_->addWidget(new QWidget);
  const std::array<QWidget*, PageSwitcher::kItemCount> widgets = {
      pages.visor_de_eventos, pages.carga_inicial, pages.parametros_generales};
  std::array<WorkPage*, PageSwitcher::kItemCount> work_pages{};
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    host_->addWidget(widgets[i]);
    hosted_[i] = std::make_unique<HostedPage>(*host_, *widgets[i]);
    work_pages[i] = hosted_[i].get();
  }
  switcher_ = std::make_unique<PageSwitcher>(
      work_pages, [this](std::string_view title) { title_->setText(desktop::DisplayText(title)); });

  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout;
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(0);
  columns->addWidget(BuildPageList());
  columns->addWidget(BuildPageArea(), 1);
  auto* rows = new QVBoxLayout(central);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(BuildHeader());
  rows->addLayout(columns, 1);
  setCentralWidget(central);
  BuildMenu();
  BuildStatusBar();

  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  desktop::CentreOnScreen(*this);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::BuildHeader() {
  auto* header = new QLabel;
  header->setObjectName(QStringLiteral("PanelEncabezado"));
  header->setPixmap(QPixmap(QStringLiteral(":/mainwindow/images/banner.png")));
  header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setStyleSheet(
      QStringLiteral("background-color: %1;").arg(QLatin1String(kBannerEndColour)));
  header->setAccessibleName(QStringLiteral("Tarv Configurador"));
  return header;
}

QWidget* MainWindow::BuildPageList() {
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("PageList"));
  auto* items = new QVBoxLayout(list);
  items->setSpacing(6);
  for (const PageItem& entry : kPageItems) {
    auto* button = new QToolButton(list);
    button->setObjectName(QStringLiteral("PageItem%1").arg(entry.item));
    button->setText(desktop::DisplayText(PageSwitcher::Title(entry.item)));
    button->setIcon(style()->standardIcon(entry.picture));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const PageSwitcher::Item item = entry.item;
    // A click, Space and the accessible action "Toggle" all flip the mark, the last without a
    // click: any flip chooses the item, and the marks are then set to the page in front.
    connect(button, &QToolButton::toggled, this, [this, item] {
      switcher_->Select(item);
      MarkShownItem();
    });
    items->addWidget(button);
    items_[item] = button;
  }
  items->addStretch(1);

  auto* bar = new QToolBox;
  bar->setObjectName(QStringLiteral("fcOutlookBar1"));
  bar->addItem(list, QStringLiteral("Configurar"));
  // The tool box wraps the list in a scroll area of its own, which would be a focus stop that shows
  // nothing: Tab goes straight to the page items.
  for (QScrollArea* area : bar->findChildren<QScrollArea*>()) area->setFocusPolicy(Qt::NoFocus);
  bar->setFixedWidth(list->sizeHint().width() + 2 * bar->frameWidth() + 8);
  return bar;
}

QWidget* MainWindow::BuildPageArea() {
  title_->setObjectName(QStringLiteral("lblTitulo"));
  title_->setFocusPolicy(Qt::NoFocus);
  title_->setAutoRaise(true);
  QFont title_font = title_->font();
  title_font.setBold(true);
  title_font.setPointSizeF(title_font.pointSizeF() * 1.25);
  title_->setFont(title_font);

  auto* title_bar = new QToolBar;
  title_bar->setObjectName(QStringLiteral("ToolBar1"));
  title_bar->setMovable(false);
  title_bar->addWidget(title_);

  auto* area = new QWidget;
  area->setObjectName(QStringLiteral("Panel2"));
  host_->setObjectName(QStringLiteral("PageHost"));
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(title_bar);
  layout->addWidget(host_, 1);
  return area;
}

void MainWindow::BuildMenu() {
  QMenuBar* menu = menuBar();
  QAction* salir = menu->addAction(QStringLiteral("&Salir"));
  salir->setObjectName(QStringLiteral("Salir1"));
  connect(salir, &QAction::triggered, this, &QWidget::close);

  QMenu* herramientas = menu->addMenu(QStringLiteral("&Herramientas"));
  herramientas->setObjectName(QStringLiteral("Herramientas1"));
  // Two tools that no visible command reaches: their items exist, hidden, and open what was given.
  struct HiddenItem {
    const char* name;
    const char* text;
    const std::function<void()>& open;
  };
  for (const HiddenItem& hidden :
       {HiddenItem{"Centrodereportes1", "Centro de reportes", tools_.centro_de_reportes},
        HiddenItem{"Configurarimpresora1", "Configurar impresora", tools_.configurar_impresora}}) {
    QAction* action = herramientas->addAction(QString::fromUtf8(hidden.text));
    action->setObjectName(QLatin1String(hidden.name));
    action->setVisible(false);
    const std::function<void()>& open = hidden.open;
    connect(action, &QAction::triggered, this, [&open] {
      if (open) open();
    });
  }
  QAction* eliminar_log = herramientas->addAction(QStringLiteral("&Eliminar log"));
  eliminar_log->setObjectName(QStringLiteral("Eliminarlog1"));
  connect(eliminar_log, &QAction::triggered, this, [this] {
    TfmEliminarLog dialog(boxes_, this);
    dialog.exec();
  });

  QAction* informacion = menu->addAction(QStringLiteral("&Información"));
  informacion->setObjectName(QStringLiteral("Informacin1"));
  connect(informacion, &QAction::triggered, this, [this] {
    AboutBox about(this);
    about.exec();
  });
}

void MainWindow::MarkShownItem() {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const QSignalBlocker quiet(items_[i]);
    items_[i]->setChecked(static_cast<int>(i) == switcher_->shown());
  }
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  company_panel_ = new QLabel(bar);
  company_panel_->setObjectName(QStringLiteral("StatusPanel0"));
  company_panel_->setMinimumWidth(kCompanyPanelWidth);
  user_panel_ = new QLabel(bar);
  user_panel_->setObjectName(QStringLiteral("StatusPanel1"));
  user_panel_->setMinimumWidth(kUserPanelWidth);
  bar->addWidget(company_panel_);
  bar->addWidget(user_panel_);
}

void MainWindow::MostrarConexion(const connection::StatusBarTexts& texts) {
  company_panel_->setText(desktop::DisplayText(texts.connected));
  user_panel_->setText(desktop::DisplayText(texts.user));
  statusBar()->setToolTip(desktop::DisplayText(texts.hint));
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous()) return;
  // The checks may take a while (the schema installer) and show messages: the window is painted
  // first.
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void MainWindow::FormShow() {
  StartupOutcome outcome;
  {
    // The schema installer may take a few seconds on a company that has never had the product.
    const desktop::OverrideCursor wait(Qt::WaitCursor);
    outcome = startup_.Run();
  }
  switch (outcome) {
    case StartupOutcome::kShowLogPage:
      switcher_->ShowFirstPage();
      MarkShownItem();
      break;
    case StartupOutcome::kStayWithoutPage:
      break;
    case StartupOutcome::kEndProgram:
      end_program_(kStartupRefusedStatus);
      break;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!boxes_.Confirm("¿Esta seguro que desea salir de la aplicación?")) {
    event->ignore();
    return;
  }
  company_.Disconnect();
  event->accept();
  end_program_(0);
}

}  // namespace tarv::configurator
