/*
 * Tests LoginController over a scratch Microsip installation. The installation has a registry file
 * of connections, a ConfigQX.ini remembering the last user and connection, and Firebird databases
 * with accounts, roles and companies. The controller gets recorded message boxes, a scripted
 * company chooser and a recording main window, so a test can read what was shown, which companies
 * were offered and what was handed over. Create lists the connections and picks one, Select can
 * override the pick, and Aceptar runs the login with a user and password. Its Outcome tells the
 * window whether to stay or to focus the user name.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "configurator/connection/login_controller.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/firebird/ascii_case.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "tests/configurator/connection/microsip_installation.h"

namespace tarv::connection {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;
using testing::kConnectionNames;
using Outcome = LoginController::Outcome;

// What Create writes when ConfigQX.ini is missing: user SYSDBA and connection position 0. Failed
// logins must leave exactly this text.
constexpr const char* kDefaultConfigQx = "[CONEXION]\nUSUARIO=SYSDBA\nCONEXION=0\n";

class LoginControllerTest : public ::testing::Test {
 protected:
  // The controller as the window makes it, with `connection` selected.
  void Create(int connection) {
    // Create fills the list and sets its own selection from ConfigQX.ini, so Select comes after
    // it.
    login_.Create();
    login_.Select(connection);
  }

  // Every message so far; none may hold a password.
  const std::vector<RecordedMessage>& Messages() const {
    // Checked on every read, so a password that leaks into any message fails whichever test looks
    // at the messages.
    for (const RecordedMessage& message : boxes_.messages()) {
      EXPECT_EQ(message.text.find(world_.sysdba_password()), std::string::npos);
      EXPECT_EQ(message.text.find(world_.erp_password()), std::string::npos);
    }
    return boxes_.messages();
  }

  std::string PasswordOf(const std::string& user) const {
    // SYSDBA, in any ASCII case, has its own password; every other account in the installation
    // shares the ERP password.
    return fb::AsciiUpper(user) == "SYSDBA" ? world_.sysdba_password() : world_.erp_password();
  }

  testing::MicrosipInstallation world_;
  desktop::RecordingMessageBoxes boxes_;
  testing::ScriptedChooser chooser_;
  testing::RecordingMainWindow main_window_;
  // Declared last, so the registry, ConfigQX, message boxes, chooser and main window it is built
  // over already exist.
  LoginController login_{world_.registry, world_.config_qx, boxes_, chooser_, main_window_};
};

TEST_F(LoginControllerTest, CreatingTheWindowListsTheConnectionsAndWritesTheDefaultsOnce) {
  login_.Create();
  EXPECT_EQ(login_.connections(),
            (std::vector<std::string>{std::begin(kConnectionNames), std::end(kConnectionNames)}));
  EXPECT_EQ(login_.selected(), 0);
  EXPECT_EQ(login_.initial_user(), "SYSDBA");
  // With no ConfigQX.ini present, Create writes the defaults that the failure tests later compare
  // against.
  EXPECT_EQ(world_.folder.Read("ConfigQX.ini"), kDefaultConfigQx);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LoginControllerTest, TheLastLoginChoosesUserAndConnectionWhenItsPositionIsInTheList) {
  const struct {
    const char* conexion;
    int selected;
  } cases[] = {{"2", 2}, {"3", 3}, {"4", 0}, {"40", 0}, {"-1", 0}, {"dos", 0}};
  // A position counts only if it is a number inside the list. Here 4 and 40 are past its end, and
  // -1 and "dos" are not valid positions, so all four fall back to 0.
  for (const auto& c : cases) {
    world_.folder.Write("ConfigQX.ini", std::string("[CONEXION]\nUSUARIO=tarv_Ventas\nCONEXION=") +
                                            c.conexion + "\n");
    // Create runs again for each case and rereads the rewritten file.
    login_.Create();
    EXPECT_EQ(login_.selected(), c.selected) << c.conexion;
    EXPECT_EQ(login_.initial_user(), "tarv_Ventas");
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LoginControllerTest, SuccessfulLoginsOpenTheChosenCompanyAndHandItOver) {
  const struct {
    const char* user;
    int connection;
    std::vector<std::string> offered;
    std::vector<std::string> session;  // CURRENT_USER, CURRENT_ROLE, character set
    std::int64_t usuario_id;
    const char* usuario;
  } cases[] = {
      {"sysdba",
       testing::kLocal,
       {"DEMO", "ZZ_HISTORICO"},
       {"SYSDBA", "NONE", "ISO8859_1"},
       0,
       "SYSDBA"},
      {"SysDba",
       testing::kRemote,
       {"DEMO", "ZZ_HISTORICO"},
       {"SYSDBA", "NONE", "ISO8859_1"},
       0,
       "SYSDBA"},
      // ACCESO_EMPRESAS "T" and no EMPRESAS_USUARIOS row: every company.
      {"tarv_admin",
       testing::kLocal,
       {"DEMO", "ZZ_HISTORICO"},
       {"TARV_ADMIN", "USUARIO_MICROSIP", "ISO8859_1"},
       1,
       "TARV_ADMIN"},
      {"TARV_VENTAS",
       testing::kRemote,
       {"DEMO"},
       {"TARV_VENTAS", "USUARIO_MICROSIP", "ISO8859_1"},
       2,
       "TARV_VENTAS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    Create(c.connection);
    // User names match in any ASCII case, so sysdba and SysDba log in as SYSDBA.
    ASSERT_EQ(login_.Aceptar({c.user, PasswordOf(c.user)}), Outcome::kLoggedIn);
    EXPECT_TRUE(Messages().empty());
    // The last offer lists the companies the account may open; TARV_VENTAS is offered only DEMO.
    EXPECT_EQ(chooser_.offered.back(), c.offered);

    ASSERT_FALSE(main_window_.taken.empty());
    OpenedCompany& opened = main_window_.taken.back();
    ASSERT_NE(opened.database, nullptr);
    // SYSDBA connects with no role and the ERP accounts with role USUARIO_MICROSIP, all in
    // ISO8859_1.
    EXPECT_EQ(testing::SessionFacts(*opened.database), c.session);
    // A remote connection reaches the server through localhost, so its database name gains that
    // prefix.
    const std::string prefix = c.connection == testing::kRemote ? "localhost:" : "";
    EXPECT_EQ(opened.database_name, prefix + world_.company.data_folder_text() + "DEMO.fdb");
    EXPECT_EQ(opened.company, "DEMO");
    EXPECT_EQ(opened.user, c.user);
    // SYSDBA carries usuario_id 0, and each ERP account carries its own id.
    EXPECT_EQ(opened.usuario_id, c.usuario_id);
    EXPECT_EQ(opened.usuario, c.usuario);
    const StatusBarTexts texts = StatusBarTextsFor(opened);
    EXPECT_EQ(texts.connected, "Conectado a << DEMO >>");
    // The status bar shows the user in upper case, whatever was typed.
    EXPECT_EQ(texts.user, fb::AsciiUpper(c.user));
    EXPECT_EQ(texts.hint, opened.database_name);
    // A successful login records the user as typed, not uppercased, together with the connection's
    // position.
    EXPECT_EQ(world_.folder.Read("ConfigQX.ini"), "[CONEXION]\nUSUARIO=" + std::string(c.user) +
                                                      "\nCONEXION=" + std::to_string(c.connection) +
                                                      "\n");
  }
}

TEST_F(LoginControllerTest, FailedLoginsSayWhyAndOpenNothing) {
  // One extra character guarantees a wrong password.
  const std::string wrong_password = world_.erp_password() + "x";
  const struct {
    const char* what;
    std::string user;
    std::string password;
    int connection;
    std::function<std::string(const std::vector<std::string>&)> answer;  // null: the first company
    std::vector<RecordedMessage> messages;
    Outcome outcome;
    std::size_t choices;  // how often the chooser was shown
  } cases[] = {
      {"no password",
       "SYSDBA",
       "",
       testing::kLocal,
       nullptr,
       {{MessageKind::kInformation, "Especifíque un usuario y una contraseña."}},
       Outcome::kStay,
       0},
      {"no user",
       "",
       "x",
       testing::kLocal,
       nullptr,
       {{MessageKind::kInformation, "Especifíque un usuario y una contraseña."}},
       Outcome::kStay,
       0},
      {"wrong password",
       "TARV_ADMIN",
       wrong_password,
       testing::kLocal,
       nullptr,
       {{MessageKind::kError, "El usuario o la contraseña no son válidos."}},
       Outcome::kStayFocusUser,
       0},
      {"data folder missing",
       "TARV_ADMIN",
       world_.erp_password(),
       testing::kNoFolder,
       nullptr,
       {{MessageKind::kError, "La carpeta de datos Microsip no es válida."}},
       Outcome::kStayFocusUser,
       0},
      {"no company for the user",
       "tarv_sin_empresa",
       world_.erp_password(),
       testing::kLocal,
       nullptr,
       {{MessageKind::kInformation, "No existen empresas declaradas."}},
       Outcome::kStay,
       0},
      {"server account without a USUARIOS row",
       "TARV_SIN_REGISTRO",
       world_.erp_password(),
       testing::kLocal,
       nullptr,
       {{MessageKind::kInformation, "No existen empresas declaradas."}},
       Outcome::kStay,
       0},
      {"connection without a data folder",
       "SYSDBA",
       world_.sysdba_password(),
       testing::kIncomplete,
       nullptr,
       {{MessageKind::kError, "El usuario ó la contraseña no son válidos, verifiquelos."}},
       Outcome::kStay,
       0},
      {"chooser cancelled",
       "SYSDBA",
       world_.sysdba_password(),
       testing::kLocal,
       [](const std::vector<std::string>&) { return std::string(kNoCompany); },
       {},
       Outcome::kStay,
       1},
      {"company without its file",
       "TARV_ADMIN",
       world_.erp_password(),
       testing::kLocal,
       [](const std::vector<std::string>&) { return std::string("ZZ_HISTORICO"); },
       {{MessageKind::kError, "La carpeta de datos Microsip no es válida."}},
       Outcome::kStayFocusUser,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset per case, so messages, offers and the chooser's answer belong to this case alone.
    boxes_.Clear();
    chooser_.offered.clear();
    chooser_.answer = c.answer;
    Create(c.connection);
    // A wrong password, a missing data folder and a company without its file return
    // kStayFocusUser. The other failures return kStay.
    EXPECT_EQ(login_.Aceptar({c.user, c.password}), c.outcome);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(chooser_.offered.size(), c.choices);
    EXPECT_TRUE(main_window_.taken.empty());
    // No failed login rewrites ConfigQX.ini.
    EXPECT_EQ(world_.folder.Read("ConfigQX.ini"), kDefaultConfigQx);
  }
}

// A query of the users database that fails (here the list of companies, which the ERP's role may
// not read) refuses the login with the one message for it, and leaves nothing connected.
TEST_F(LoginControllerTest, AUsersDatabaseThatCannotBeReadRefusesTheLoginAndOpensNothing) {
  {
    // The scoped block commits and closes the SYSDBA attachment before the login runs.
    fb::Attachment config(world_.company.ConfigAsSysdba());
    fb::Transaction transaction(config);
    transaction.Start();
    transaction.ExecuteAsGiven("REVOKE SELECT ON EMPRESAS FROM ROLE USUARIO_MICROSIP");
    transaction.Commit();
  }
  Create(testing::kLocal);
  // The unreadable table produces the generic invalid-credentials message, and the chooser is
  // never shown.
  EXPECT_EQ(login_.Aceptar({"TARV_ADMIN", world_.erp_password()}), Outcome::kStay);
  EXPECT_EQ(
      Messages(),
      (std::vector<RecordedMessage>{
          {MessageKind::kError, "El usuario ó la contraseña no son válidos, verifiquelos."}}));
  EXPECT_TRUE(chooser_.offered.empty());
  EXPECT_TRUE(main_window_.taken.empty());
  EXPECT_EQ(world_.folder.Read("ConfigQX.ini"), kDefaultConfigQx);
}

TEST_F(LoginControllerTest, AUserWithoutItsOwnRowIsRefusedAndTheNextAttemptStartsFromNothing) {
  // A USUARIOS row whose USUARIO_ID is 0 lets the account reach a company, but counts as no row.
  {
    fb::Attachment config(world_.company.ConfigAsSysdba());
    fb::Transaction transaction(config);
    transaction.Start();
    transaction.ExecuteAsGiven(
        "INSERT INTO USUARIOS (USUARIO_ID, NOMBRE, ACCESO_EMPRESAS) VALUES (0, 'TARV_SIN_REGISTRO', 'T')");
    transaction.Commit();
  }
  Create(testing::kLocal);
  // The refusal names the user as typed, here in lowercase.
  EXPECT_EQ(login_.Aceptar({"tarv_sin_registro", world_.erp_password()}), Outcome::kStay);
  EXPECT_EQ(Messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kInformation,
                 "El usuario tarv_sin_registro no existe en la base de datos Microsip."}}));

  // The company opened for that attempt must not carry a login that fails.
  boxes_.Clear();
  // A wrong SYSDBA password on the same controller must fail, so nothing from the previous attempt
  // is reused.
  EXPECT_EQ(login_.Aceptar({"SYSDBA", world_.sysdba_password() + "x"}), Outcome::kStayFocusUser);
  EXPECT_EQ(Messages(), (std::vector<RecordedMessage>{
                            {MessageKind::kError, "El usuario o la contraseña no son válidos."}}));
  EXPECT_TRUE(main_window_.taken.empty());
  EXPECT_EQ(world_.folder.Read("ConfigQX.ini"), kDefaultConfigQx);
}

TEST_F(LoginControllerTest, WithoutConnectionsTheListIsEmptyAndALoginFailsPlainly) {
  // A registry file with only its header holds no connections.
  world_.folder.Write("registry.reg", "Windows Registry Editor Version 5.00\n");
  login_.Create();
  EXPECT_TRUE(login_.connections().empty());
  // -1 means that no connection is selected.
  EXPECT_EQ(login_.selected(), -1);
  // With nothing selected the login shows a plain notice first and then the generic refusal.
  EXPECT_EQ(login_.Aceptar({"SYSDBA", world_.sysdba_password()}), Outcome::kStay);
  EXPECT_EQ(
      Messages(),
      (std::vector<RecordedMessage>{
          {MessageKind::kPlain, "No existen Conexiones!"},
          {MessageKind::kError, "El usuario ó la contraseña no son válidos, verifiquelos."}}));
}

TEST_F(LoginControllerTest, ARegistryFileThatCannotBeReadIsNamedWithTheReason) {
  std::filesystem::remove(world_.registry.path());
  // A FIFO in place of the file is refused as not a regular file, so Create reports it instead of
  // waiting for a writer.
  ASSERT_EQ(::mkfifo(world_.registry.path().c_str(), 0600), 0);
  login_.Create();
  EXPECT_TRUE(login_.connections().empty());
  EXPECT_EQ(
      Messages(),
      (std::vector<RecordedMessage>{
          {MessageKind::kError, "No se puede leer el archivo del registro " +
                                    world_.registry.path() + ": no es un archivo regular."}}));
}

TEST_F(LoginControllerTest, AProgramFolderThatCannotBeWrittenIsReportedAndTheLoginStillSucceeds) {
  std::filesystem::create_directory(world_.folder.path() /
                                    "ConfigQX.ini");  // not a file: cannot be written
  Create(testing::kLocal);
  // Failing to use ConfigQX.ini does not stop the login: the same error is reported twice and the
  // main window still takes the company.
  EXPECT_EQ(login_.Aceptar({"SYSDBA", world_.sysdba_password()}), Outcome::kLoggedIn);
  const std::string path = world_.config_qx.path();
  EXPECT_EQ(Messages(), (std::vector<RecordedMessage>{
                            {MessageKind::kError,
                             "No se puede usar el archivo " + path + ": la ruta es una carpeta."},
                            {MessageKind::kError, "No se puede usar el archivo " + path +
                                                      ": la ruta es una carpeta."}}));
  EXPECT_EQ(main_window_.taken.size(), 1u);
}

}  // namespace
}  // namespace tarv::connection
