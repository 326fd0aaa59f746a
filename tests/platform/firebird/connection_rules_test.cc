/*
 * Checks how MensajesErrorConexion turns a failed connection into the text a program shows. It
 * also checks how the database names and connection parameters come from a ConexionIni. A Firebird
 * error picks its row of texts by error code first, then by substrings of its message in a fixed
 * order. Anything unmatched falls to a catch-all that appends the whole message, and each row has
 * a text for the desktop, service and REST server variants. The real-failure tests need the
 * running server and the test database, while the code and text tests build their errors directly.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/connect_errors.h"
#include "common/database_name.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::connection {
namespace {

using fb::Providers;

// Every case below is checked in all three variants.
constexpr MessageVariant kVariants[] = {MessageVariant::kDesktop, MessageVariant::kService,
                                        MessageVariant::kRestServer};

// The text of each variant, in the order of kVariants.
struct Texts {
  std::string desktop;
  std::string service;
  std::string rest;
  // Any variant other than desktop or service takes the rest text.
  const std::string& For(MessageVariant variant) const {
    return variant == MessageVariant::kDesktop   ? desktop
           : variant == MessageVariant::kService ? service
                                                 : rest;
  }
};

// In every row the service and REST texts are the same; only the desktop text differs.
const Texts kLogin = {
    "El usuario o la contrase\xC3\xB1\x61 no son v\xC3\xA1lidos.",
    "El usuario o la contrase\xC3\xB1\x61 no son v\xC3\xA1lidos BD.  Usuario:      Pass2: ",
    "El usuario o la contrase\xC3\xB1\x61 no son v\xC3\xA1lidos BD.  Usuario:      Pass2: "};
const Texts kNetwork = {"No se puede hacer contacto con el servidor.",
                        "No se puede hacer contacto con el servidor BD.",
                        "No se puede hacer contacto con el servidor BD."};
const Texts kDataFolder = {"La carpeta de datos Microsip no es v\xC3\xA1lida.",
                           "La carpeta de datos Microsip no es v\xC3\xA1lida BD.",
                           "La carpeta de datos Microsip no es v\xC3\xA1lida BD."};
const Texts kLibrary = {
    "No es posible cargar la librer\xC3\xAD\x61 fbclient.dll. \rIntente copiarla a la carpeta del programa e intente "
    "nuevamente.",
    "No es posible cargar la librer\xC3\xAD\x61 fbclient.dll. \rIntente copiarla a la carpeta del programa e intente "
    "nuevamente. BD",
    "No es posible cargar la librer\xC3\xAD\x61 fbclient.dll. \rIntente copiarla a la carpeta del programa e intente "
    "nuevamente. BD"};

// Returns what connecting throws. If the connection succeeds, it records a failure and returns an
// empty Error, so the caller's comparisons fail instead of the test stopping.
fb::Error ConnectFailure(const fb::ConnectionParams& params) {
  try {
    fb::Attachment attachment(params);
  } catch (const fb::Error& error) {
    return error;
  }
  ADD_FAILURE() << "connecting to " << params.database << " succeeded";
  return fb::Error("");
}

class ConnectErrorsTest : public ::testing::Test {
 protected:
  fb::testing::TestDatabase database_;
};

TEST_F(ConnectErrorsTest, RealFailuresChooseTheirRowInEveryProgram) {
  fb::ConnectionParams wrong_password = database_.Params();
  wrong_password.password += "-otra";  // never the right one
  fb::ConnectionParams closed_port = database_.Params();
  // No server listens on port 3059, so this fails at the network.
  closed_port.database = "127.0.0.1/3059:" + database_.path();
  fb::ConnectionParams missing_file = database_.Params();
  // The server answers but the file is not there, which it reports as an I/O error.
  missing_file.database = "127.0.0.1:" + database_.folder() + "/missing.fdb";

  const struct {
    const char* what;
    fb::ConnectionParams params;
    const Texts& texts;
  } cases[] = {
      {"wrong password", wrong_password, kLogin},
      {"closed port", closed_port, kNetwork},
      {"missing file", missing_file, kDataFolder},
  };
  for (const auto& c : cases) {
    const fb::Error error = ConnectFailure(c.params);
    for (const MessageVariant variant : kVariants) {
      const std::string text = MensajesErrorConexion(error, variant);
      EXPECT_EQ(text, c.texts.For(variant)) << c.what;
      // The password, with "-otra" appended, must not leak into any text, the login rows included.
      EXPECT_EQ(text.find(wrong_password.password), std::string::npos);
    }
  }
}

TEST_F(ConnectErrorsTest, OtherFailuresCarryTheWholeMessage) {
  const std::string not_a_database = database_.folder() + "/notes.fdb";
  // A file of 4096 'x' bytes stands where the server looks. The failure is therefore neither
  // login, network nor I/O, as the assertion below makes sure before the texts are compared.
  std::ofstream(not_a_database) << std::string(4096, 'x');
  fb::ConnectionParams params = database_.Params();
  params.database = "127.0.0.1:" + not_a_database;
  const fb::Error error = ConnectFailure(params);
  ASSERT_FALSE(error.IsLoginFailure() || error.IsNetworkFailure() || error.IsIoFailure())
      << error.what();
  // The catch-all keeps the server's whole message after the separator; the service variant
  // differs only by " BD" before it.
  EXPECT_EQ(
      MensajesErrorConexion(error, MessageVariant::kDesktop),
      std::string("Ha ocurrido un error al intentarse conectar a la base de datos. \rError: ") +
          error.what());
  EXPECT_EQ(
      MensajesErrorConexion(error, MessageVariant::kService),
      std::string("Ha ocurrido un error al intentarse conectar a la base de datos BD. \rError: ") +
          error.what());
}

// The code column of the table, row by row: a Firebird error of that code takes its row whatever
// its message says, before any substring is looked at.
TEST(ConnectErrorsByCodeTest, EachCodeChoosesItsRowBeforeAnySubstring) {
  const struct {
    std::int64_t code;
    const Texts& texts;
  } rows[] = {
      {fb::error_code::kLogin, kLogin},
      {fb::error_code::kNetworkError, kNetwork},
      {fb::error_code::kIoError, kDataFolder},
  };
  for (const auto& row : rows) {
    // The message names another row: the code still decides.
    const fb::Error error("Can't load library fbclient; I/O error for file", {row.code});
    for (const MessageVariant variant : kVariants) {
      EXPECT_EQ(MensajesErrorConexion(error, variant), row.texts.For(variant)) << row.code;
    }
  }
  // A kDeadlock code has no row, so the text decides and picks the library row.
  const fb::Error without_code("Can't load library fbclient", {fb::error_code::kDeadlock});
  EXPECT_EQ(MensajesErrorConexion(without_code, MessageVariant::kDesktop), kLibrary.desktop);
}

// Text-only errors: each substring picks its row, and a message holding two substrings takes the
// row checked earlier, network before I/O.
TEST(ConnectErrorsByTextTest, SubstringsChooseInOrder) {
  const struct {
    const char* message;
    const Texts* texts;  // null: the catch-all row
  } cases[] = {
      {"Your user name and password are not defined. Ask your database administrator", &kLogin},
      {"Unable to complete network request to host \"x\".", &kNetwork},
      {"I/O error for file \"C:\\Microsip datos\\X.FDB\"", &kDataFolder},
      {"Can't load library fbclient", &kLibrary},
      {"Unable to complete network request; I/O error for file",
       &kNetwork},  // first row found wins
      {"No existe y no se puede crear la siguiente ruta \r/x", nullptr},
  };
  for (const auto& c : cases) {
    for (const MessageVariant variant : kVariants) {
      // The catch-all's expected text: the desktop prefix for kDesktop, the " BD" prefix for both
      // service and REST, then the message itself.
      const std::string expected =
          c.texts != nullptr
              ? c.texts->For(variant)
              : (variant == MessageVariant::kDesktop
                     ? std::string(
                           "Ha ocurrido un error al intentarse conectar a la base de datos. \rError: ")
                     : std::string(
                           "Ha ocurrido un error al intentarse conectar a la base de datos BD. \rError: ")) +
                    c.message;
      EXPECT_EQ(MensajesErrorConexion(std::string_view(c.message), variant), expected) << c.message;
    }
  }
}

// Only a first field of exactly "R" puts the server and a colon before the path and keeps the
// client's default providers. Lowercase, empty or longer values go to the local server first.
TEST(DatabaseNameTest, ServerPrefixOnlyForExactlyR) {
  const struct {
    const char* lr;
    const char* company;
    const char* users;
    Providers providers;
  } cases[] = {
      {"R", "srv:/datos/EMPRESA.fdb", "srv:/datos//System/Config.fdb", Providers::kClientDefault},
      {"L", "/datos/EMPRESA.fdb", "/datos//System/Config.fdb", Providers::kLocalServerFirst},
      {"r", "/datos/EMPRESA.fdb", "/datos//System/Config.fdb", Providers::kLocalServerFirst},
      {"", "/datos/EMPRESA.fdb", "/datos//System/Config.fdb", Providers::kLocalServerFirst},
      {"REMOTA", "/datos/EMPRESA.fdb", "/datos//System/Config.fdb", Providers::kLocalServerFirst},
  };
  for (const auto& c : cases) {
    ConexionIni ini{c.lr, "srv", "/datos/", "EMPRESA.fdb", "SYSDBA", "secret"};
    EXPECT_EQ(CompanyDatabaseName(ini), c.company) << c.lr;
    // The users database is the folder plus "/System/Config.fdb", so the trailing slash of
    // "/datos/" doubles: "/datos//System/Config.fdb".
    EXPECT_EQ(UsersDatabaseName(ini), c.users) << c.lr;

    // The company connection uses ISO8859_1 as its character set; the users connection, below,
    // leaves it empty.
    const fb::ConnectionParams company = CompanyConnectionParams(ini);
    EXPECT_EQ(company.database, c.company);
    EXPECT_EQ(company.user, "SYSDBA");
    EXPECT_EQ(company.password, "secret");
    EXPECT_EQ(company.lc_ctype, "ISO8859_1");
    EXPECT_EQ(company.role, "");
    EXPECT_EQ(company.providers, c.providers) << c.lr;

    const fb::ConnectionParams users = UsersConnectionParams(ini);
    EXPECT_EQ(users.database, c.users);
    EXPECT_EQ(users.lc_ctype, "");
    EXPECT_EQ(users.providers, c.providers) << c.lr;
  }
}

TEST(DatabaseNameTest, FolderWithoutSeparatorIsJoinedAsItIs) {
  const ConexionIni ini{"L", "", "/datos", "AD2000.fdb", "", ""};
  // With no separator at the end of the folder, the company name is a plain concatenation,
  // "/datosAD2000.fdb", while the users name still gets its own slash.
  EXPECT_EQ(CompanyDatabaseName(ini),
            "/datos"
            "AD2000.fdb");
  EXPECT_EQ(UsersDatabaseName(ini), "/datos/System/Config.fdb");
}

}  // namespace
}  // namespace tarv::connection
