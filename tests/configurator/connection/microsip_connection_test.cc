/*
 * Checks how a Microsip connection entry in a registry file becomes Firebird connection
 * parameters, and how failed reads and the connection list are reported. The fixture grows one
 * .reg text. Each Register call appends a key section under Conexiones and rewrites the whole
 * file, so a read through registry_ sees every section registered so far in that test. The
 * table-driven cases pair a connection name and user with the expected database paths, role and
 * providers, so the derivation rules can be read from the rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configurator/connection/microsip_connection.h"
#include "fixtures/testing/scratch_folder.h"

namespace tarv::connection {
namespace {

class MicrosipConnectionTest : public ::testing::Test {
 protected:
  // The values are spliced in as raw .reg lines; an empty string yields a key with no values,
  // which ConnectionNames still lists.
  void Register(const std::string& name, const std::string& values) {
    text_ += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\" + name + "]\n" + values + "\n";
    folder_.Write("registry.reg", text_);
  }

  // Declared before registry_, so the folder exists when registry_ is initialised from its path;
  // members initialise in declaration order.
  fixture::ScratchFolder folder_;
  registry::Registry registry_{folder_.PathOf("registry.reg")};
  // Starts as the .reg header alone; Register only appends after it.
  std::string text_ = "Windows Registry Editor Version 5.00\n\n";
};

TEST_F(MicrosipConnectionTest, DatabaseNamesJoinServerFolderAndFileAsTheyAre) {
  Register("Remota",
           "\"Tipo de acceso\"=dword:00000000\n\"Nombre del servidor\"=\"srv\"\n"
           "\"Directorio de datos\"=\"/srv/Microsip datos/\"\n");
  // Value names with other capitals and a folder without a trailing slash; the server value is
  // present but the local form of the paths does not use it.
  Register("Local",
           "\"Tipo de Acceso\"=dword:00000001\n\"Nombre del servidor\"=\"ignorado\"\n"
           "\"Directorio de Datos\"=\"/srv/Microsip datos\"\n");
  // The access type stored as the text "0" is still read as remote, giving the srv: prefix.
  Register(
      "Texto",
      "\"Tipo de acceso\"=\"0\"\n\"Nombre del servidor\"=\"srv\"\n\"Directorio de datos\"=\"/d/\"\n");
  // Access type 2 with no server value is read the local way, so no server is needed.
  Register("Otra", "\"Tipo de acceso\"=dword:00000002\n\"Directorio de datos\"=\"/d/\"\n");
  // Paths are the server prefix, then the folder, then the file: server "srv" with "/srv/Microsip
  // datos/" and "System/Config.fdb" gives "srv:/srv/Microsip datos/System/Config.fdb"; local
  // entries drop the "srv:" part.
  const struct {
    const char* name;
    const char* user;
    const char* users_database;
    const char* company_database;
    const char* role;
    fb::Providers providers;
  } cases[] = {
      {"Remota", "SYSDBA", "srv:/srv/Microsip datos/System/Config.fdb",
       "srv:/srv/Microsip datos/DEMO.fdb", "", fb::Providers::kClientDefault},
      // No separator is added to a folder without one.
      {"local", "sysDBA", "/srv/Microsip datosSystem/Config.fdb", "/srv/Microsip datosDEMO.fdb", "",
       fb::Providers::kLocalServerFirst},
      {"Texto", "ventas", "srv:/d/System/Config.fdb", "srv:/d/DEMO.fdb", "USUARIO_MICROSIP",
       fb::Providers::kClientDefault},
      {"Otra", "Ventas", "/d/System/Config.fdb", "/d/DEMO.fdb", "USUARIO_MICROSIP",
       fb::Providers::kLocalServerFirst},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Credentials login{c.user, "clave"};
    // "local" finds the section registered as "Local", so connection names match whatever their
    // letter case.
    const tarv::Result<MicrosipConnection> read = ReadMicrosipConnection(registry_, c.name);
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.status().message();
    const MicrosipConnection& connection = *read;
    const fb::ConnectionParams users = UsersDatabaseParams(connection, login);
    const fb::ConnectionParams company = CompanyDatabaseParams(connection, "DEMO", login);
    EXPECT_EQ(users.database, c.users_database);
    EXPECT_EQ(company.database, c.company_database);
    // Both databases share login, role and providers; e.g. "sysDBA" gets no role while "ventas"
    // gets USUARIO_MICROSIP.
    for (const fb::ConnectionParams* params : {&users, &company}) {
      EXPECT_EQ(params->user, c.user);
      EXPECT_EQ(params->password, "clave");
      EXPECT_EQ(params->role, c.role);
      EXPECT_EQ(params->providers, c.providers);
    }
    // Only the company database asks for a character set.
    EXPECT_EQ(users.lc_ctype, "");
    EXPECT_EQ(company.lc_ctype, "ISO8859_1");
  }
}

TEST_F(MicrosipConnectionTest, AValueTheLoginNeedsMissingFailsTheRead) {
  // A remote entry without a server value fails, and the message names that value.
  Register("Sin servidor", "\"Tipo de acceso\"=dword:00000000\n\"Directorio de datos\"=\"/d/\"\n");
  // The same gap in a local entry is accepted.
  Register("Local sin servidor",
           "\"Tipo de acceso\"=dword:00000001\n\"Directorio de datos\"=\"/d/\"\n");
  // A missing folder fails even for a local entry.
  Register("Sin carpeta", "\"Tipo de acceso\"=dword:00000001\n");
  // The key path as it is quoted in messages; each expected message closes the quote after the
  // connection name.
  const std::string key = "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\";
  const struct {
    const char* name;
    std::string failure;  // empty: read
  } cases[] = {
      {"Sin servidor",
       "No se puede leer el valor \"Nombre del servidor\" de la clave del registro " + key +
           "Sin servidor\"."},
      {"Local sin servidor", ""},
      {"Sin carpeta",
       "No se puede leer el valor \"Directorio de Datos\" de la clave del registro " + key +
           "Sin carpeta\"."},
      {"Ninguna", "No se puede abrir la clave del registro " + key + "Ninguna\": no existe."},
  };
  for (const auto& c : cases) {
    const tarv::Result<MicrosipConnection> read = ReadMicrosipConnection(registry_, c.name);
    // Success is checked through the status too: an ok read carries an empty message.
    EXPECT_EQ(read.status().message(), c.failure) << c.name;
    if (c.failure.empty()) {
      ASSERT_TRUE(read.ok()) << c.name;
      EXPECT_EQ(read->data_folder, "/d/");
    }
  }
}

TEST_F(MicrosipConnectionTest, TheListIsEmptyWhenItCannotBeRead) {
  EXPECT_TRUE(ConnectionNames(registry_).empty());  // no file
  folder_.Write("registry.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\n");
  EXPECT_TRUE(ConnectionNames(registry_).empty());  // no list key
  // Keys with no values still count as connections.
  Register("b", "");
  Register("A", "");
  // Returned as {"A", "b"}, not in the order they were registered.
  EXPECT_EQ(ConnectionNames(registry_), (std::vector<std::string>{"A", "b"}));
}

TEST(SysdbaTest, AnyLetterCaseCounts) {
  EXPECT_TRUE(IsSysdba("SYSDBA"));
  EXPECT_TRUE(IsSysdba("sysdba"));
  EXPECT_TRUE(IsSysdba("SysDba"));
  // A trailing space is not trimmed, so the whole name must match.
  EXPECT_FALSE(IsSysdba("SYSDBA "));
  EXPECT_FALSE(IsSysdba("TARV_ADMIN"));
}

}  // namespace
}  // namespace tarv::connection
