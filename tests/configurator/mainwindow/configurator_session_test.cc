// The configurator as a person uses it, without a screen: the login, the company chooser, the main
// window and its log page, over a test Microsip installation.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "configurator/connection/company_chooser_dialog.h"
#include "configurator/connection/connection_editor.h"
#include "configurator/connection/login_controller.h"
#include "configurator/connection/login_window.h"
#include "configurator/log/log_page.h"
#include "configurator/mainwindow/main_window_opener.h"
#include "fixtures/erp_accounts.h"
#include "fixtures/testing/product_schema_template.h"
#include "platform/desktop/testing/modal_windows.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"
#include "tests/configurator/connection/microsip_installation.h"

namespace tarv::configurator {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;

// Page factory for the pages this test never looks at: a bare widget.
QWidget* BlankPage(fb::Attachment&) { return new QWidget; }

TEST(ConfiguratorSessionTest, ALoginOpensTheMainWindowOnTheLogOfTheChosenCompanyAndSiEndsIt) {
  desktop::TestApplication();
  connection::testing::MicrosipInstallation world;
  // Installs the product's tables in the test company so the log page has a table to read the row
  // inserted next.
  fixture::InstallProductSchema(world.company);
  world.company.ExecuteSql(
      "INSERT INTO QXTARV_LOGS (LOG_ID, MODULO, ERROR, FECHA_HORA) VALUES (-1, 'Windows Service', "
      "'Cliente C-0002 enviado correctamente.', '2024-03-06 08:00:10')");
  // ConfigQX.ini names the admin user and the local connection, so the test only has to type the
  // password.
  world.folder.Write("ConfigQX.ini",
                     "[CONEXION]\nUSUARIO=" + std::string(fixture::kErpAdmin) +
                         "\nCONEXION=" + std::to_string(connection::testing::kLocal) + "\n");

  desktop::RecordingMessageBoxes boxes;
  // Collects the statuses the main window reports when the program ends.
  std::vector<int> end_statuses;
  // Only the log page is real here; the other two pages are blank widgets and no hidden tools are
  // given.
  MainWindowOpener main_window(
      boxes,
      {.visor_de_eventos = [&](fb::Attachment& company) { return new TfmLog(company, boxes); },
       .carga_inicial = BlankPage,
       .parametros_generales = BlankPage,
       .hidden_tools = {}},
      [&](int status) { end_statuses.push_back(status); });
  connection::CompanyChooserDialog chooser;
  connection::LoginController login(world.registry, world.config_qx, boxes, chooser, main_window);
  connection::ConnectionEditorController editor(world.registry, boxes);
  connection::LoginWindow login_window(login, editor);
  login_window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&login_window));

  QTest::keyClicks(login_window.findChild<QLineEdit*>("EditContrasenia"),
                   QString::fromStdString(world.erp_password()));
  // Registered before btnAceptar is clicked, because the company chooser opens modally during the
  // click. The handler types "d" to land on the company starting with that letter, then presses
  // Return to choose it.
  desktop::WhenModalOpens([](QWidget& companies) {
    auto* grid = companies.findChild<QTableWidget*>("wwDBGrid1");
    QTest::keyClicks(grid, "d");
    QTest::keyClick(grid, Qt::Key_Return);
  });
  login_window.findChild<QPushButton*>("btnAceptar")->click();

  // The main window exists once the click returns. The log page may become visible only after
  // queued events run, hence the wait below.
  ASSERT_NE(main_window.window(), nullptr);
  MainWindow& window = *main_window.window();
  QWidget* log = window.findChild<QWidget*>("fmLog");
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return log->isVisible(); }));
  EXPECT_FALSE(login_window.isVisible());
  EXPECT_EQ(window.findChild<QToolButton*>("lblTitulo")->text(), "Visor de eventos");
  // The first panel names the chosen company and the second names the user read from ConfigQX.ini.
  EXPECT_EQ(window.findChild<QLabel*>("StatusPanel0")->text(), "Conectado a << DEMO >>");
  EXPECT_EQ(window.findChild<QLabel*>("StatusPanel1")->text(),
            QString::fromLatin1(fixture::kErpAdmin));
  const QAbstractItemModel* rows = log->findChild<QTableView*>("wwdbgRegistros")->model();
  // Exactly the one inserted row is listed, proving the page reads the chosen company's database.
  ASSERT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(rows->index(0, 0).data().toString(), "Windows Service");
  EXPECT_EQ(rows->index(0, 1).data().toString(), "Cliente C-0002 enviado correctamente.");
  EXPECT_EQ(rows->index(0, 2).data().toString(), "06/03/2024 08:00:10");
  EXPECT_TRUE(boxes.messages().empty());

  // Answering yes to the exit question ends the program with status 0 and disconnects the company
  // database.
  boxes.AnswerQuestionsWith(true);
  window.close();
  EXPECT_EQ(end_statuses, std::vector<int>{0});
  EXPECT_FALSE(main_window.company().database->IsConnected());
  EXPECT_EQ(boxes.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kConfirmation, "¿Esta seguro que desea salir de la aplicación?"}}));
}

}  // namespace
}  // namespace tarv::configurator
