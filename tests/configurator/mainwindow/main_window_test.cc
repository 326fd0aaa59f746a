/*
 * Tests MainWindow built with three StandInPage work pages, a test company on the current schema,
 * StartupChecks and recording message boxes. Start-up runs after the window is shown and events
 * are processed. When the schema is accepted, it marks item 0 and shows the log page. When the
 * schema is refused, it reports kStartupRefusedStatus to the end callback and shows no page.
 * Choosing a page item asks the page shown last to close first, and the switch stays put if that
 * page refuses. Exit asks a confirmation; on yes, the window disconnects the company and reports
 * status 0.
 */
#include "configurator/mainwindow/main_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "configurator/log/log_page.h"
#include "configurator/log/wrapping_text_delegate.h"
#include "configurator/mainwindow/startup_checks.h"
#include "platform/desktop/testing/modal_windows.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"
#include "tests/configurator/schema/schema_test_company.h"

namespace tarv::configurator {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;
using desktop::RecordingMessageBoxes;
using schema::testing::SchemaTestCompany;

constexpr const char* kExitQuestion = "¿Esta seguro que desea salir de la aplicación?";

// A work page that counts how often it was shown and asked to close, and refuses to close when
// told.
class StandInPage : public QWidget {
 public:
  int shown = 0;
  int close_requests = 0;
  bool refuse_to_close = false;

 protected:
  void showEvent(QShowEvent* event) override {
    // Only non-spontaneous show events are counted, that is, shows caused by the program rather
    // than by the window system re-exposing the page.
    if (!event->spontaneous()) ++shown;
  }
  // Every close request is counted, refused or not. Ignoring the event is what makes
  // QWidget::close() report that the page stayed open.
  void closeEvent(QCloseEvent* event) override {
    ++close_requests;
    if (refuse_to_close) {
      event->ignore();
    } else {
      event->accept();
    }
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  // The window as the composition root makes it, with stand-in pages.
  MainWindow& Window(HiddenTools tools = {}) {
    // The window is built in place in the optional. The test keeps its own pointers to the pages
    // to read their counters and never deletes them itself.
    window_.emplace(
        company_.sysdba(), boxes_, startup_, WorkPages{log_, carga_, parametros_},
        [this](int status) { end_statuses_.push_back(status); }, std::move(tools));
    return *window_;
  }

  // Shows the window and lets its start-up run.
  void ShowAndStart(MainWindow& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Start-up runs from the event loop after the window is shown, so one processEvents pass is
    // needed before any check.
    QCoreApplication::processEvents();
  }

  QString Title() const { return window_->findChild<QToolButton*>("lblTitulo")->text(); }
  QWidget* ShownPage() const {
    return window_->findChild<QStackedWidget*>("PageHost")->currentWidget();
  }
  // The page list's item `item` (0 to 2).
  QToolButton* Item(int item) const {
    // The item buttons are found by the object names PageItem0 to PageItem2.
    return window_->findChild<QToolButton*>(QStringLiteral("PageItem%1").arg(item));
  }
  // The items marked in the page list.
  std::vector<int> MarkedItems() const {
    std::vector<int> marked;
    for (int i = 0; i < 3; ++i) {
      if (Item(i)->isChecked()) marked.push_back(i);
    }
    return marked;
  }
  void Click(int item) { Item(item)->click(); }

  // Declared first because members are built in declaration order, so the application exists
  // before the company, boxes and window.
  QApplication& application_ = desktop::TestApplication();
  SchemaTestCompany company_{SchemaTestCompany::Start::kCurrentSchema};
  RecordingMessageBoxes boxes_;
  StartupChecks startup_{company_.sysdba(), boxes_};
  // Plain pointers are kept so the tests can read each page's counters after handing the pages to
  // the window.
  StandInPage* log_ = new StandInPage;
  StandInPage* carga_ = new StandInPage;
  StandInPage* parametros_ = new StandInPage;
  std::vector<int> end_statuses_;
  // An optional lets each test build the window with its own tools, and lets a test destroy it and
  // build it again.
  std::optional<MainWindow> window_;
};

TEST_F(MainWindowTest, ReadsAsTheConfiguratorWithItsPagesMenuAndStatusBar) {
  MainWindow& window = Window();
  // Called before the window is shown: the first two strings become the status panels and the
  // third becomes the status bar's tooltip.
  window.MostrarConexion(
      {"Conectado a << DEMO >>", "TARV_ADMIN", "127.0.0.1:/srv/Microsip datos/DEMO.fdb"});
  ShowAndStart(window);

  EXPECT_EQ(window.windowTitle(), "Tarv Configurador   V2.02.07");
  std::vector<QString> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(Item(i)->text());
  }
  EXPECT_EQ(items, (std::vector<QString>{"Visor de eventos", "Carga inicial",
                                         QString::fromUtf8("Parámetros generales")}));

  std::vector<QString> status;
  for (QLabel* panel : window.statusBar()->findChildren<QLabel*>()) status.push_back(panel->text());
  EXPECT_EQ(status, (std::vector<QString>{"Conectado a << DEMO >>", "TARV_ADMIN"}));
  EXPECT_EQ(window.statusBar()->toolTip(), "127.0.0.1:/srv/Microsip datos/DEMO.fdb");

  std::vector<QString> menu;
  for (QAction* action : window.menuBar()->actions()) menu.push_back(action->text());
  EXPECT_EQ(menu,
            (std::vector<QString>{"&Salir", "&Herramientas", QString::fromUtf8("&Información")}));
  // With no tools given, the report and printer items exist but stay hidden, and only "Eliminar
  // log" is visible.
  std::vector<std::pair<QString, bool>> tools;
  for (QAction* action : window.findChild<QMenu*>("Herramientas1")->actions()) {
    tools.emplace_back(action->text(), action->isVisible());
  }
  EXPECT_EQ(tools, (std::vector<std::pair<QString, bool>>{{"Centro de reportes", false},
                                                          {"Configurar impresora", false},
                                                          {"&Eliminar log", true}}));

  // The start-up found a current schema and shows the log page.
  EXPECT_EQ(Title(), "Visor de eventos");
  EXPECT_EQ(ShownPage(), log_);
  EXPECT_EQ(log_->shown, 1);
  EXPECT_EQ(MarkedItems(), std::vector<int>{0});
  EXPECT_TRUE(boxes_.messages().empty());
  EXPECT_TRUE(end_statuses_.empty());
}

TEST_F(MainWindowTest, SwitchingPagesClosesThePageShownLastUnlessItRefuses) {
  MainWindow& window = Window();
  ShowAndStart(window);

  // The log page shown at start-up is left open behind the next page.
  Click(1);
  EXPECT_EQ(Title(), "Carga inicial");
  EXPECT_EQ(ShownPage(), carga_);
  EXPECT_EQ(log_->close_requests, 0);
  EXPECT_EQ(carga_->shown, 1);

  // The same item again closes the page and shows it afresh.
  Click(1);
  EXPECT_EQ(carga_->close_requests, 1);
  EXPECT_EQ(carga_->shown, 2);
  EXPECT_TRUE(carga_->isVisible());

  // A page that refuses to close stays.
  carga_->refuse_to_close = true;
  // The switch first closes carga_, which refuses. The switch is then abandoned: parametros_ is
  // never shown, and the title and marked item stay on 1.
  Click(2);
  EXPECT_EQ(carga_->close_requests, 2);
  EXPECT_EQ(parametros_->shown, 0);
  EXPECT_EQ(Title(), "Carga inicial");
  EXPECT_EQ(ShownPage(), carga_);
  EXPECT_EQ(MarkedItems(), std::vector<int>{1});
  EXPECT_TRUE(carga_->isVisible());

  carga_->refuse_to_close = false;
  Click(2);
  EXPECT_EQ(Title(), QString::fromUtf8("Parámetros generales"));
  EXPECT_EQ(ShownPage(), parametros_);
  EXPECT_EQ(parametros_->shown, 1);

  EXPECT_EQ(MarkedItems(), std::vector<int>{2});

  // Back to the log page: its counter reaches 2 because start-up showed it once.
  Click(0);
  EXPECT_EQ(parametros_->close_requests, 1);
  EXPECT_EQ(Title(), "Visor de eventos");
  EXPECT_EQ(ShownPage(), log_);
  EXPECT_EQ(log_->shown, 2);
  EXPECT_EQ(MarkedItems(), std::vector<int>{0});
  EXPECT_TRUE(end_statuses_.empty());
}

TEST_F(MainWindowTest, EveryWayOfChoosingAnItemShowsItsPageWithOneItemMarked) {
  const struct {
    const char* way;
    std::function<void(QToolButton&)> choose;
  } ways[] = {
      {"click", [](QToolButton& item) { item.click(); }},
      {"Space",
       [](QToolButton& item) {
         item.setFocus();
         QTest::keyClick(&item, Qt::Key_Space);
       }},
      {"accessible action",
       [](QToolButton& item) {
         QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&item);
         ASSERT_NE(accessible, nullptr);
         QAccessibleActionInterface* actions = accessible->actionInterface();
         ASSERT_NE(actions, nullptr);
         ASSERT_FALSE(actions->actionNames().isEmpty());
         actions->doAction(actions->actionNames().first());
       }},
  };
  for (const auto& way : ways) {
    // No window exists before the first way. Later ways destroy the previous window and make new
    // pages, so the counters start from zero again.
    if (window_) {  // a fresh window with fresh pages for each way
      window_.reset();
      log_ = new StandInPage;
      carga_ = new StandInPage;
      parametros_ = new StandInPage;
    }
    ShowAndStart(Window());
    const std::vector<StandInPage*> pages = {log_, carga_, parametros_};
    // The page shown at start-up first: choosing it again reads its data afresh, then every other.
    int times_shown[3] = {1, 0, 0};
    // The order covers re-choosing the start-up page, two real switches, a repeat of the same item
    // and a return to the first. times_shown tracks the expected counter for each page.
    for (const int item : {0, 2, 1, 1, 0}) {
      way.choose(*Item(item));
      QCoreApplication::processEvents();
      ++times_shown[item];
      EXPECT_EQ(ShownPage(), pages[static_cast<std::size_t>(item)]) << way.way << " item " << item;
      EXPECT_EQ(pages[static_cast<std::size_t>(item)]->shown, times_shown[item])
          << way.way << " item " << item;
      // The title must match PageSwitcher::Title for the same index, which ties the button order
      // to the order of PageSwitcher::Item.
      EXPECT_EQ(Title().toStdString(), PageSwitcher::Title(static_cast<PageSwitcher::Item>(item)))
          << way.way << " item " << item;
      EXPECT_EQ(MarkedItems(), std::vector<int>{item}) << way.way << " item " << item;
    }
  }
}

TEST_F(MainWindowTest, ExitAsksFirstAndOnlySiClosesTheCompanyAndEndsTheProgram) {
  MainWindow& window = Window();
  ShowAndStart(window);

  boxes_.AnswerQuestionsWith(false);
  // Answering no makes close() return false: the window stays visible, the company stays connected
  // and no end status is reported.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(company_.sysdba().IsConnected());
  EXPECT_TRUE(end_statuses_.empty());

  boxes_.AnswerQuestionsWith(true);
  // The Salir action goes through the same question, hence two identical confirmations in the
  // record.
  window.findChild<QAction*>("Salir1")->trigger();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(company_.sysdba().IsConnected());
  EXPECT_EQ(end_statuses_, std::vector<int>{0});
  const std::vector<RecordedMessage> questions = {{MessageKind::kConfirmation, kExitQuestion},
                                                  {MessageKind::kConfirmation, kExitQuestion}};
  EXPECT_EQ(boxes_.messages(), questions);
}

TEST_F(MainWindowTest, ARefusedCompanyEndsTheProgramWithAFailureAndShowsNoPage) {
  // After these two statements the newest recorded version is 1204, which the start-up checks
  // refuse.
  company_.Execute("DELETE FROM VERSIONES_DB WHERE VERSION_DB >= 1205");
  company_.Execute("INSERT INTO VERSIONES_DB (VERSION_DB) VALUES (1204)");
  MainWindow& window = Window();
  ShowAndStart(window);

  EXPECT_EQ(end_statuses_, std::vector<int>{MainWindow::kStartupRefusedStatus});
  EXPECT_NE(MainWindow::kStartupRefusedStatus, 0);
  // One information box explains the refusal; no page is shown, the title stays empty and no item
  // is marked.
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].kind, MessageKind::kInformation);
  EXPECT_EQ(log_->shown, 0);
  EXPECT_EQ(Title(), "");
  EXPECT_TRUE(MarkedItems().empty());
}

TEST_F(MainWindowTest, TheHiddenItemsOpenWhatWasGivenAndNothingOtherwise) {
  int reports = 0;
  int printers = 0;
  // Each trigger of a hidden action calls the callback it was given once, so the printer callback
  // counts 2.
  MainWindow& window = Window(
      {.centro_de_reportes = [&] { ++reports; }, .configurar_impresora = [&] { ++printers; }});
  window.findChild<QAction*>("Centrodereportes1")->trigger();
  window.findChild<QAction*>("Configurarimpresora1")->trigger();
  window.findChild<QAction*>("Configurarimpresora1")->trigger();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(printers, 2);

  // A window built without tools: its hidden actions exist, but triggering them does nothing and
  // shows no message.
  MainWindow bare(company_.sysdba(), boxes_, startup_,
                  WorkPages{new QWidget, new QWidget, new QWidget},
                  [this](int status) { end_statuses_.push_back(status); });
  bare.findChild<QAction*>("Centrodereportes1")->trigger();
  bare.findChild<QAction*>("Configurarimpresora1")->trigger();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(printers, 2);
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(MainWindowTest, TheMenuOpensTheLogCleanupAndTheAboutBox) {
  MainWindow& window = Window();
  ShowAndStart(window);

  QString cleanup_caption, folder;
  // Registered before the trigger because the cleanup dialog runs modally. The handler records the
  // caption and the folder the dialog proposes, then closes it.
  desktop::WhenModalOpens([&](QWidget& dialog) {
    cleanup_caption = dialog.windowTitle();
    folder = dialog.findChild<QLineEdit*>("edRuta")->text();
    dialog.close();
  });
  window.findChild<QAction*>("Eliminarlog1")->trigger();
  EXPECT_EQ(cleanup_caption, "Eliminar log");
  EXPECT_EQ(folder, "/opt/Api_Tarv");

  bool frameless = false;
  bool closed_by_click = false;
  // The about box must be frameless and must hide itself on a click on its image; the handler
  // still closes it afterwards so the trigger returns.
  desktop::WhenModalOpens([&](QWidget& about) {
    frameless = about.windowFlags().testFlag(Qt::FramelessWindowHint);
    QTest::mouseClick(about.findChild<QLabel*>("Image1"), Qt::LeftButton);
    closed_by_click = !about.isVisible();
    about.close();
  });
  window.findChild<QAction*>("Informacin1")->trigger();
  EXPECT_TRUE(frameless);
  EXPECT_TRUE(closed_by_click);
}

// The real log page in the window: after start-up it lists the company's log.
TEST(MainWindowWithLogPageTest, ShowsTheCompanysLogRowsAfterStartUp) {
  desktop::TestApplication();
  SchemaTestCompany company{SchemaTestCompany::Start::kCurrentSchema};
  company.Execute(
      "INSERT INTO QXTARV_LOGS (LOG_ID, MODULO, ERROR, FECHA_HORA) VALUES (-1, 'Windows Service', "
      "'Conexión correcta', '2024-03-06 08:00:00')");
  RecordingMessageBoxes boxes;
  StartupChecks startup(company.sysdba(), boxes);
  std::vector<int> ends;
  auto* log = new TfmLog(company.sysdba(), boxes);
  MainWindow window(company.sysdba(), boxes, startup, {log, new QWidget, new QWidget},
                    [&](int status) { ends.push_back(status); });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The real TfmLog reads on show, and start-up shows it only once events are processed.
  QCoreApplication::processEvents();

  ASSERT_TRUE(log->isVisible());
  const QAbstractItemModel* rows = log->findChild<QTableView*>("wwdbgRegistros")->model();
  ASSERT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(rows->index(0, 1).data().toString(), QString::fromUtf8("Conexión correcta"));
  EXPECT_TRUE(boxes.messages().empty());
  EXPECT_TRUE(ends.empty());
}

// At the window's own size the grid shows the whole of the 80 characters it holds of each text.
TEST(MainWindowWithLogPageTest, TheMessageColumnShowsAllEightyCharactersAtTheDefaultSize) {
  desktop::TestApplication();
  SchemaTestCompany company{SchemaTestCompany::Start::kCurrentSchema};
  // Every text is longer than 80 characters, and some have long unbroken runs, so the cut to 80 is
  // tested where wrapping is hardest.
  const std::vector<std::string> texts = {
      "Error al enviar el artículo 0123456789 a la plataforma: la respuesta no trae el código",
      "https://sorvel.example.com/api/v1/articulos/0123456789/precios?lista=mayoreo&sucursal=centro",
      "/opt/Api_Tarv/Log_metodo_CrearPedido_20240306_080010_respuesta_de_la_plataforma_sin_cuerpo.txt",
      "EL CLIENTE C-0002 NO TIENE CONDICIONES DE PAGO NI VENDEDOR ASIGNADO EN MICROSIP MAS TEXTO",
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Appending the index gives each row a distinct second, 08:00:00 to 08:00:03, which fixes the
    // row order; the single digit stays valid while i is below 10.
    company.Execute(
        "INSERT INTO QXTARV_LOGS (LOG_ID, MODULO, ERROR, FECHA_HORA) VALUES (-1, 'Windows Service', '" +
        texts[i] + "', '2024-03-06 08:00:0" + std::to_string(i) + "')");
  }
  RecordingMessageBoxes boxes;
  StartupChecks startup(company.sysdba(), boxes);
  auto* log = new TfmLog(company.sysdba(), boxes);
  MainWindow window(company.sysdba(), boxes, startup, {log, new QWidget, new QWidget}, [](int) {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();

  auto* grid = log->findChild<QTableView*>("wwdbgRegistros");
  ASSERT_EQ(grid->model()->rowCount(), static_cast<int>(texts.size()));
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    const QModelIndex cell = grid->model()->index(row, 1);
    const QString shown = cell.data().toString();
    ASSERT_EQ(shown.size(), 80);
    // Builds the style option the grid's delegate would receive, with WrapText set, so TextArea
    // and LinesFor measure what is actually painted.
    QStyleOptionViewItem option;
    option.rect = grid->visualRect(cell);
    option.font = grid->font();
    option.widget = grid;
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::WrapText;
    option.text = shown;
    const QRect area = WrappingTextDelegate::TextArea(option, grid);
    // Integer division counts only the lines that fit fully within the text area's height.
    const int lines_that_fit = area.height() / grid->fontMetrics().lineSpacing();
    // The wrapped 80 characters must need no more lines than fit, so no part of the shown text is
    // clipped.
    EXPECT_LE(WrappingTextDelegate::LinesFor(shown, grid->font(), area), lines_that_fit)
        << shown.toStdString();
  }
}

}  // namespace
}  // namespace tarv::configurator
