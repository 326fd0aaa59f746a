/*
 * Runs the real Qt login window, connection editor and company chooser over a test Microsip
 * installation. The tests type and click as a user would and check focus, window titles, the
 * registry file and what the main window shows. The controllers are fixture members and the login
 * window is built over them; the tests find widgets by object name with FindChild, while messages
 * go to the recorded boxes. A modal dialog blocks the call that opens it, so each test registers
 * its actions inside the dialog with WhenModalOpens before triggering it. The work pages are
 * blank, so the tests end once the main window has taken the company.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "configurator/connection/company_chooser_dialog.h"
#include "configurator/connection/connection_editor.h"
#include "configurator/connection/login_controller.h"
#include "configurator/connection/login_window.h"
#include "configurator/mainwindow/main_window_opener.h"
#include "platform/desktop/testing/find_child.h"
#include "platform/desktop/testing/modal_windows.h"
#include "platform/desktop/testing/qt_printers.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"
#include "platform/ini/file_encoding.h"
#include "tests/configurator/connection/microsip_installation.h"

namespace tarv::connection {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;

// Returns "(none)" when no widget has the focus, so a failed check prints a readable name instead
// of dereferencing null.
QString FocusName() {
  return QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName()
                                                : QString("(none)");
}

// Presses Enter in the widget that has the focus.
void PressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

// A work page with nothing on it: these tests end where the main window takes over.
QWidget* BlankPage(fb::Attachment&) { return new QWidget; }

// The real windows over the test installation, with recorded message boxes.
class LoginWindowsTest : public ::testing::Test {
 protected:
  // The installation's company named by `names`, its registry file in `encoding`.
  explicit LoginWindowsTest(const fixture::CompanyNames& names = {},
                            ini::FileEncoding encoding = ini::FileEncoding::kUtf8)
      : world_(names, encoding) {
    QCoreApplication::setApplicationName(QStringLiteral("Tarv - Configurador"));
  }

  // The login window, shown and active, with the connection at `position` remembered from last
  // time.
  std::unique_ptr<LoginWindow> OpenLogin(const std::string& user, int position) {
    // Written before the window exists, so the window starts with this user and this connection
    // selected.
    world_.folder.Write("ConfigQX.ini", "[CONEXION]\nUSUARIO=" + user +
                                            "\nCONEXION=" + std::to_string(position) + "\n");
    auto window = std::make_unique<LoginWindow>(login_, editor_);
    window->show();
    window->activateWindow();
    // Simulated keys go to the focus widget, which needs an active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
  }

  // Members are initialised in declaration order, so the QApplication exists before chooser_,
  // which is itself a dialog, and before any window a test builds.
  QApplication& application_ = desktop::TestApplication();  // before any window
  testing::MicrosipInstallation world_;
  desktop::RecordingMessageBoxes boxes_;
  CompanyChooserDialog chooser_;
  // Every work page is blank and no tools are hidden; the callback ignores its argument.
  configurator::MainWindowOpener main_window_{boxes_,
                                              {.visor_de_eventos = BlankPage,
                                               .carga_inicial = BlankPage,
                                               .parametros_generales = BlankPage,
                                               .hidden_tools = {}},
                                              [](int) {}};
  // Declared after chooser_ and main_window_, which it is built over.
  LoginController login_{world_.registry, world_.config_qx, boxes_, chooser_, main_window_};
  ConnectionEditorController editor_{world_.registry, boxes_};
};

TEST_F(LoginWindowsTest, AKeyboardLoginChoosesACompanyAndHandsOverToTheMainWindow) {
  const auto window = OpenLogin("sysdba", testing::kLocal);
  EXPECT_EQ(window->windowTitle(), "Bienvenido");
  auto& user = desktop::FindChild<QLineEdit>(*window, "EditUsuario");
  auto& connection = desktop::FindChild<QComboBox>(*window, "ComBoxConexion");
  auto& password = desktop::FindChild<QLineEdit>(*window, "EditContrasenia");
  EXPECT_EQ(user.text(), "sysdba");
  EXPECT_EQ(connection.currentText(), "Local");
  EXPECT_EQ(password.echoMode(), QLineEdit::Password);

  // Enter moves from the user name to the connection list, then to the password, then to Aceptar.
  user.setFocus();
  PressEnter();
  EXPECT_EQ(FocusName(), "ComBoxConexion");
  PressEnter();
  EXPECT_EQ(FocusName(), "EditContrasenia");
  QTest::keyClicks(&password, QString::fromStdString(world_.sysdba_password()));
  PressEnter();
  ASSERT_EQ(FocusName(), "btnAceptar");

  QString chooser_title;
  std::vector<QString> rows_seen;  // the current row after each typed character
  // Registered before the Enter that opens the chooser, since the chooser runs modally and that
  // Enter returns only after it closes.
  desktop::WhenModalOpens([&](QWidget& chooser) {
    chooser_title = chooser.windowTitle();
    auto& grid = desktop::FindChild<QTableWidget>(chooser, "wwDBGrid1");
    // A typed letter moves to the first company starting with it: z lands on ZZ_HISTORICO, then d
    // on DEMO.
    for (const char* typed : {"z", "d"}) {
      QTest::keyClicks(&grid, typed);
      rows_seen.push_back(grid.item(grid.currentRow(), 0)->text());
    }
    // Enter in the grid accepts the current row, DEMO.
    QTest::keyClick(&grid, Qt::Key_Return);
  });
  PressEnter();

  EXPECT_EQ(chooser_title, "Seleccionar empresa");
  EXPECT_EQ(rows_seen, (std::vector<QString>{"ZZ_HISTORICO", "DEMO"}));
  EXPECT_TRUE(boxes_.messages().empty());
  // Once the main window takes over, the login window is hidden.
  EXPECT_FALSE(window->isVisible());
  ASSERT_NE(main_window_.window(), nullptr);
  const configurator::MainWindow& main_window = *main_window_.window();
  ASSERT_TRUE(main_window.isVisible());
  EXPECT_EQ(desktop::FindChild<QLabel>(main_window, "StatusPanel0").text(),
            "Conectado a << DEMO >>");
  EXPECT_EQ(desktop::FindChild<QLabel>(main_window, "StatusPanel1").text(), "SYSDBA");
  EXPECT_EQ(main_window.statusBar()->toolTip(),
            QString::fromStdString(world_.company.data_folder_text() + "DEMO.fdb"));
  ASSERT_NE(main_window_.company().database, nullptr);
  // The company handed over keeps its database connected.
  EXPECT_TRUE(main_window_.company().database->IsConnected());
}

// The names an administrator gives: a connection, a data folder and a company named in Spanish,
// in a registry file of each encoding that it may come in.
class SpanishNamesLoginTest : public LoginWindowsTest,
                              public ::testing::WithParamInterface<ini::FileEncoding> {
 protected:
  // Builds the installation with Spanish names and its registry file in the encoding under test.
  SpanishNamesLoginTest() : LoginWindowsTest(fixture::SpanishNames(), GetParam()) {}
};

TEST_P(SpanishNamesLoginTest, ANewConnectionListsTheCompanyAndOpensItAsNamed) {
  // The connection name written as UTF-8 bytes, so it does not depend on how the source file is
  // encoded.
  const QString name = QString::fromUtf8(
      "Pe\xC3\xB1"
      "a \xC2\xBA Matriz");
  const std::string data_folder = world_.company.data_folder_text();
  const std::string company(world_.company.company_name());
  const auto window = OpenLogin("SYSDBA", testing::kLocal);
  desktop::WhenModalOpens([&](QWidget& editor) {
    auto& nombre = desktop::FindChild<QLineEdit>(editor, "EditNombre");
    // Pasted: the key simulator has no keys for letters beyond ASCII.
    nombre.clear();
    nombre.insert(name);
    auto& carpeta = desktop::FindChild<QLineEdit>(editor, "EditCarpetaDatos");
    carpeta.clear();
    carpeta.insert(QString::fromStdString(data_folder));
    // Clicking Aceptar saves the connection and closes the editor.
    QTest::mouseClick(&desktop::FindChild<QPushButton>(editor, "btnAceptar"), Qt::LeftButton);
  });
  auto& connection = desktop::FindChild<QComboBox>(*window, "ComBoxConexion");
  // Triggering the combo's action opens the new-connection editor, which runs the callback above.
  desktop::FindChild<QAction>(connection, "Nuevaconexin1").trigger();
  // Decoding the saved file shows that its encoding was kept and that the new section and its data
  // folder are in it.
  const ini::Decoding stored = ini::DecodeFile(world_.folder.Read("registry.reg"));
  ASSERT_TRUE(stored.file);
  EXPECT_EQ(stored.file->encoding, GetParam());
  EXPECT_NE(stored.file->text.find("\\Conexiones\\" + name.toStdString() + "]"), std::string::npos)
      << stored.file->text;
  EXPECT_NE(stored.file->text.find("\"Directorio de datos\"=\"" + data_folder + "\""),
            std::string::npos)
      << stored.file->text;

  // The combo already holds the new name, so the list was refilled when the editor closed.
  connection.setCurrentIndex(connection.findText(name));
  ASSERT_EQ(connection.currentText(), name);
  QTest::keyClicks(&desktop::FindChild<QLineEdit>(*window, "EditContrasenia"),
                   QString::fromStdString(world_.sysdba_password()));
  std::vector<QString> listed;
  desktop::WhenModalOpens([&](QWidget& chooser) {
    auto& grid = desktop::FindChild<QTableWidget>(chooser, "wwDBGrid1");
    for (int row = 0; row < grid.rowCount(); ++row) listed.push_back(grid.item(row, 0)->text());
    // Row 0 is the company with the Spanish name, listed before ZZ_HISTORICO.
    grid.setCurrentCell(0, 0);
    QTest::keyClick(&grid, Qt::Key_Return);
  });
  QTest::mouseClick(&desktop::FindChild<QPushButton>(*window, "btnAceptar"), Qt::LeftButton);

  EXPECT_EQ(listed, (std::vector<QString>{QString::fromStdString(company), "ZZ_HISTORICO"}));
  EXPECT_TRUE(boxes_.messages().empty()) << ::testing::PrintToString(boxes_.messages());
  ASSERT_NE(main_window_.window(), nullptr);
  const configurator::MainWindow& main_window = *main_window_.window();
  EXPECT_EQ(desktop::FindChild<QLabel>(main_window, "StatusPanel0").text().toStdString(),
            "Conectado a << " + company + " >>");
  // A local connection, so the data folder has no host prefix.
  EXPECT_EQ(main_window.statusBar()->toolTip().toStdString(), data_folder + company + ".fdb");
  ASSERT_NE(main_window_.company().database, nullptr);
  EXPECT_TRUE(main_window_.company().database->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(EveryEncoding, SpanishNamesLoginTest,
                         ::testing::Values(ini::FileEncoding::kUtf16Le, ini::FileEncoding::kUtf8,
                                           ini::FileEncoding::kWindows1252),
                         [](const ::testing::TestParamInfo<ini::FileEncoding>& encoding) {
                           // gtest accepts only letters, digits and underscores in parameter
                           // names, so each encoding gets a readable one.
                           return encoding.param == ini::FileEncoding::kUtf16Le ? "Utf16Le"
                                  : encoding.param == ini::FileEncoding::kUtf8  ? "Utf8"
                                                                                : "Windows1252";
                         });

TEST_F(LoginWindowsTest, AFailedConnectSaysWhyAndPutsTheFocusOnTheUserName) {
  const auto window = OpenLogin("TARV_ADMIN", testing::kRemote);
  // The accounts' own password with more after it: never the right one.
  QTest::keyClicks(&desktop::FindChild<QLineEdit>(*window, "EditContrasenia"),
                   QString::fromStdString(world_.erp_password() + "x"));
  // The wrong password leaves the window open with the focus on the user name, and no main window
  // is made.
  desktop::FindChild<QPushButton>(*window, "btnAceptar").click();
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kError, "El usuario o la contraseña no son válidos."}}));
  EXPECT_EQ(FocusName(), "EditUsuario");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(main_window_.window(), nullptr);
}

TEST_F(LoginWindowsTest, ANewConnectionTypedWithTheKeyboardJoinsTheList) {
  const auto window = OpenLogin("SYSDBA", testing::kLocal);
  QString title;
  std::vector<QString> focus;  // where each Enter led
  desktop::WhenModalOpens([&](QWidget& editor) {
    title = editor.windowTitle();
    auto& type = desktop::FindChild<QComboBox>(editor, "cbTipoConexion");
    auto& server = desktop::FindChild<QLineEdit>(editor, "EditServidor");
    EXPECT_EQ(desktop::FindChild<QLineEdit>(editor, "EditNombre").text(), "Local");
    EXPECT_EQ(desktop::FindChild<QLineEdit>(editor, "EditCarpetaDatos").text(),
              "/srv/Microsip datos/");
    EXPECT_FALSE(server.isEnabled());
    EXPECT_EQ(FocusName(), "cbTipoConexion");
    QTest::keyClick(&type, Qt::Key_Down);  // "Remota"
    EXPECT_TRUE(server.isEnabled());
    // One entry per Enter, nullptr where nothing is typed. Focus starts on the type, so the first
    // Enter only moves to the name.
    const char* typed[] = {nullptr, "Sucursal Norte", "localhost", nullptr, "/srv/norte/"};
    for (const char* text : typed) {
      if (text != nullptr) QTest::keyClicks(QApplication::focusWidget(), text);
      // Two Down presses from the protocol combo's first item select index 2, which is stored as
      // dword 00000002.
      if (QApplication::focusWidget() == &desktop::FindChild<QComboBox>(editor, "cbProtocolo")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // "SPX"
      }
      PressEnter();
      focus.push_back(FocusName());
    }
    // After the loop the focus is on Aceptar, so this Enter saves.
    PressEnter();  // "Aceptar"
  });
  desktop::FindChild<QAction>(desktop::FindChild<QComboBox>(*window, "ComBoxConexion"),
                              "Nuevaconexin1")
      .trigger();

  EXPECT_EQ(title, "Nueva conexión");
  EXPECT_EQ(focus, (std::vector<QString>{"EditNombre", "EditServidor", "cbProtocolo",
                                         "EditCarpetaDatos", "btnAceptar"}));
  EXPECT_TRUE(boxes_.messages().empty());
  // The login window's list was refilled with the new connection.
  EXPECT_NE(desktop::FindChild<QComboBox>(*window, "ComBoxConexion").findText("Sucursal Norte"),
            -1);
  const std::string stored = world_.folder.Read("registry.reg");
  EXPECT_NE(stored.find(
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Sucursal Norte]\n"
                "\"Tipo de acceso\"=dword:00000000\n\"Protocolo\"=dword:00000002\n"
                "\"Directorio de datos\"=\"/srv/norte/\"\n\"Nombre del servidor\"=\"localhost\"\n"),
            std::string::npos)
      << stored;
}

TEST_F(LoginWindowsTest, ShiftF10OpensTheConnectionMenuFromTheKeyboard) {
  const auto window = OpenLogin("SYSDBA", testing::kLocal);
  QStringList items;
  // The menu opens in its own event loop, so a zero-delay timer runs inside that loop, reads the
  // items and closes the menu so keyClick can return.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // With no popup, items stays empty and the check below fails.
    if (menu == nullptr) return;
    for (const QAction* action : menu->actions()) items << action->text();
    menu->close();
  });
  auto& connection = desktop::FindChild<QComboBox>(*window, "ComBoxConexion");
  connection.setFocus();
  QTest::keyClick(&connection, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(items, (QStringList{"Abrir conexión", "Nueva conexión"}));
}

TEST_F(LoginWindowsTest, OpeningAConnectionShowsItAndCancellingWritesNothing) {
  // The remote test connection is named Remota and points at localhost.
  const auto window = OpenLogin("SYSDBA", testing::kRemote);
  const std::string before = world_.folder.Read("registry.reg");
  QString title;
  desktop::WhenModalOpens([&](QWidget& editor) {
    title = editor.windowTitle();
    EXPECT_EQ(desktop::FindChild<QComboBox>(editor, "cbTipoConexion").currentText(), "Remota");
    EXPECT_EQ(desktop::FindChild<QLineEdit>(editor, "EditNombre").text(), "Remota");
    EXPECT_FALSE(desktop::FindChild<QLineEdit>(editor, "EditNombre").isEnabled());
    EXPECT_EQ(desktop::FindChild<QLineEdit>(editor, "EditServidor").text(), "localhost");
    EXPECT_TRUE(desktop::FindChild<QLineEdit>(editor, "EditServidor").isEnabled());
    // The server is changed, but Cancelar must discard it.
    QTest::keyClicks(&desktop::FindChild<QLineEdit>(editor, "EditServidor"), "-otro");
    desktop::FindChild<QPushButton>(editor, "btnCancelar").click();
  });
  desktop::FindChild<QAction>(desktop::FindChild<QComboBox>(*window, "ComBoxConexion"),
                              "Abrirconexin1")
      .trigger();
  EXPECT_EQ(title, "Abrir conexión");
  EXPECT_EQ(world_.folder.Read("registry.reg"), before);
}

TEST_F(LoginWindowsTest, TheChooserGivesNoCompanyWhenCancelledOrClosed) {
  const std::vector<std::string> companies = {"DEMO", "ZZ_HISTORICO"};
  const struct {
    const char* how;
    std::vector<std::string> offered;
    std::function<void(QWidget&)> act;
    std::string chosen;
  } cases[] = {
      {"Cancelar", companies,
       [](QWidget& w) { desktop::FindChild<QPushButton>(w, "btnCancelar").click(); }, "_NINGUNA_"},
      {"Escape", companies, [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }, "_NINGUNA_"},
      {"title bar", companies, [](QWidget& w) { w.close(); }, "_NINGUNA_"},
      {"Aceptar", companies,
       [](QWidget& w) { desktop::FindChild<QPushButton>(w, "btnAceptar").click(); }, "DEMO"},
      {"empty list",
       {},
       [](QWidget& w) {
         QTest::keyClick(&desktop::FindChild<QTableWidget>(w, "wwDBGrid1"), Qt::Key_Return);
       },
       ""},
  };
  // One dialog serves every case. Cancelar, Escape and the title bar each give "_NINGUNA_",
  // Aceptar gives the current row, and Enter on an empty grid gives an empty name.
  for (const auto& c : cases) {
    // Registered for each case, since every Choose opens the dialog modally again.
    desktop::WhenModalOpens(c.act);
    EXPECT_EQ(chooser_.Choose(c.offered), c.chosen) << c.how;
  }
}

TEST_F(LoginWindowsTest, TheHiddenChoosersButtonsDoNothingOnceTheChoiceIsMade) {
  desktop::WhenModalOpens(
      [](QWidget& w) { desktop::FindChild<QPushButton>(w, "btnAceptar").click(); });
  ASSERT_EQ(chooser_.Choose({"DEMO", "ZZ_HISTORICO"}), "DEMO");

  // The closed chooser stays in the accessibility tree; a screen reader may still press its
  // buttons.
  ASSERT_FALSE(chooser_.isVisible());
  for (const char* name : {"btnAceptar", "btnCancelar"}) {
    auto& button = desktop::FindChild<QPushButton>(chooser_, name);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    // Once the choice is made both buttons are disabled, so an accessibility press changes
    // nothing.
    EXPECT_TRUE(accessible->state().disabled) << name;
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(250);  // a pressed button clicks after a short animation
    EXPECT_FALSE(chooser_.isVisible()) << name;
  }

  // The next login's choice works as the first did.
  desktop::WhenModalOpens(
      [](QWidget& w) { desktop::FindChild<QPushButton>(w, "btnAceptar").click(); });
  // The button is enabled again for the next Choose; a disabled button would not respond to click.
  EXPECT_EQ(chooser_.Choose({"ZZ_HISTORICO"}), "ZZ_HISTORICO");
}

}  // namespace
}  // namespace tarv::connection
