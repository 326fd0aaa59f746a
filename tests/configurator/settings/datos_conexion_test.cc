/*
 * Tests the connection-data dialog, DatosConexion, opened from a shown ParamGenerales page over a
 * test company. The fixture builds the page and the dialog on the same settings and the same
 * message recorder. Each test fills the dialog's fields and calls ProbarYGuardar. It then checks
 * the recorded messages, the settings rows pending in the page's transaction, the Conexion.ini
 * under the test's folder, and whether the service connects with that file. The tests also show
 * the dialog's order of work: field checks, character checks, the connection, then the file checks
 * before any row. A folder that cannot be created is only found after the rows are written, and
 * the rows stay uncommitted until the page's Guardar.
 */
#include "configurator/settings/datos_conexion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "configurator/settings/param_generales.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/https/curl_https_client.h"
#include "platform/ini/file_encoding.h"
#include "platform/ini/local_file_system.h"
#include "service/database/service_database.h"
#include "tests/configurator/settings/settings_company.h"
#include "tests/platform/text/utf16_le_bytes.h"

namespace tarv::settings {
namespace {

using tarv::testing::Utf16LeBytes;

using desktop::MessageKind;
using desktop::RecordedMessage;

// Turns (kind, text) pairs into RecordedMessages, so an expected list can be written as one brace
// list.
std::vector<RecordedMessage> Shown(std::vector<std::pair<MessageKind, std::string>> messages) {
  std::vector<RecordedMessage> shown;
  for (auto& [kind, text] : messages) shown.push_back({kind, std::move(text)});
  return shown;
}

// The fields as one line, the password only as empty or not: what a comparison shows when it fails.
std::string Described(const DatosConexionFields& f) {
  // Empty fields show as nothing between the bars. The defaults, for example, read "TCP |  |  |
  // SYSDBA".
  return f.conexion + " | " + f.servidor + (f.servidor_habilitado ? " (editable)" : " (fixed)") +
         " | " + f.protocolo + " | " + f.carpeta_datos + " | " + f.empresa + " | " + f.usuario +
         " | " + (f.password.empty() ? "no password" : "a password");
}

// The dialog opened from a shown general parameters page, writing into a folder of the test's own.
class DatosConexionTest : public ::testing::Test {
 protected:
  // The company named by `names`, the file in the program folder's subfolder `folder`.
  explicit DatosConexionTest(const fixture::CompanyNames& names = {},
                             std::string folder = "conexion")
      : folder_name_(std::move(folder)), company_(names) {
    // The page is shown before any test, because the dialog works through page_.settings().
    page_.FormShow();
  }

  std::filesystem::path Folder() const { return company_.program_folder() / folder_name_; }
  // The dialog takes its folder as text ending in '/'. The folder test further down builds its own
  // path the same way.
  std::string FolderText() const { return Folder().string() + "/"; }
  std::filesystem::path IniPath() const { return Folder() / "Conexion.ini"; }

  // The file with SYSDBA's password in place of "<password>": a failed comparison shows no secret.
  std::string IniWithoutPassword() {
    std::string text = testing::ReadFile(IniPath());
    const std::string& password = company_.company().sysdba().password;
    // An empty password would match at every position, so the loop does not run for it.
    for (std::size_t at = text.find(password); !password.empty() && at != std::string::npos;
         at = text.find(password, at)) {
      text.replace(at, password.size(), "<password>");
    }
    return text;
  }

  // A shown dialog with a local connection to the test company, complete but for what the test
  // changes.
  DatosConexion& LocalDialog() {
    // FormShow resets the fields from the stored rows. The three fields set below are the ones the
    // defaults leave empty.
    dialog_.FormShow();
    DatosConexionFields& fields = dialog_.fields();
    fields.carpeta_datos = company_.company().data_folder_text();
    // The company file in the fixture's data folder; the successful tests connect to it.
    fields.empresa = "DEMO.fdb";
    fields.password = company_.company().sysdba().password;
    return dialog_;
  }

  // ConectarDB of the service with the Conexion.ini in Folder().
  Status ServiceConnects() {
    ini::LocalFileSystem files;
    // A new service on each call reads Conexion.ini from disk, so the check sees exactly what the
    // dialog wrote.
    service::ServiceDatabase service(files, Folder().string());
    return service.ConectarDB();
  }

  const std::string folder_name_;
  testing::SettingsCompany company_;
  desktop::RecordingMessageBoxes boxes_;
  https::CurlHttpsClient unused_platform_;
  // Members are built in declaration order, so company_, boxes_ and unused_platform_ exist before
  // the page uses them.
  ParamGenerales page_{company_.erp(), boxes_, unused_platform_, company_.program_folder()};
  // FolderText() runs in the initializer. folder_name_ and company_ are declared earlier, so both
  // are already built, and page_ comes before the dialog that takes its settings.
  DatosConexion dialog_{page_.settings(), boxes_, FolderText()};
};

TEST_F(DatosConexionTest, ShowsDefaultsWithoutRows) {
  dialog_.FormShow();
  // Without rows the dialog is local, its server is fixed, and the folder, company and password
  // are empty.
  EXPECT_EQ(Described(dialog_.fields()),
            "L (LOCAL) | LOCALHOST (fixed) | TCP |  |  | SYSDBA | no password");
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(DatosConexionTest, ShowsTheStoredRows) {
  const struct {
    const char* nombre;
    const char* valor;
  } rows[] = {{"TipoCon", "R (REMOTA)"},
              {"ServidorCon", "srv"},
              {"ProtocoloCon", "SPX"},
              {"CarpetaDatosCon", "/srv/Microsip datos/"},
              {"EmpresaCon", "AD2000.fdb"},
              {"UsuarioCon", "TARV_ADMIN"},
              {"PassCon", ""}};
  for (const auto& row : rows) company_.InsertRow(row.nombre, row.valor);
  page_.FormShow();
  dialog_.FormShow();
  EXPECT_EQ(
      Described(dialog_.fields()),
      "R (REMOTA) | srv (editable) | SPX | /srv/Microsip datos/ | AD2000.fdb | TARV_ADMIN | no password");

  // Any stored choice but the local one counts as remote; the local one ignores the stored server.
  page_.settings().GuardaPrefer("TipoCon", "X");
  dialog_.FormShow();
  EXPECT_EQ(dialog_.fields().conexion, "R (REMOTA)");
  page_.settings().GuardaPrefer("TipoCon", "L (LOCAL)");
  dialog_.FormShow();
  EXPECT_EQ(dialog_.fields().servidor, "LOCALHOST");
  EXPECT_FALSE(dialog_.fields().servidor_habilitado);
}

TEST_F(DatosConexionTest, SwitchingBetweenLocalAndRemote) {
  dialog_.FormShow();
  DatosConexionFields& fields = dialog_.fields();
  fields.conexion = "R (REMOTA)";
  // cConexionChange is what moves the server field. Choosing remote enables it and keeps the
  // server that was shown.
  dialog_.cConexionChange();
  EXPECT_TRUE(fields.servidor_habilitado);
  EXPECT_EQ(fields.servidor, "LOCALHOST");
  fields.servidor = "srv";
  fields.conexion = "L (LOCAL)";
  dialog_.cConexionChange();
  EXPECT_FALSE(fields.servidor_habilitado);
  // Switching back to local disables the field and replaces the typed server with lowercase
  // "localhost", although FormShow shows "LOCALHOST".
  EXPECT_EQ(fields.servidor, "localhost");
  fields.conexion = "L (LOC";  // typed by hand
  dialog_.cConexionChange();
  // Only the exact local text disables the server; a partial text counts as remote.
  EXPECT_TRUE(fields.servidor_habilitado);
}

TEST_F(DatosConexionTest, ChecksTheFieldsInOrder) {
  dialog_.FormShow();
  DatosConexionFields& fields = dialog_.fields();
  // Emptied here so every check has its field empty. The folder, company and password are already
  // empty from the defaults.
  fields.servidor = fields.protocolo = fields.usuario = "";
  const struct {
    std::string* field;
    const char* message;
  } checks[] = {
      {&fields.servidor, "Indique un servidor."},
      {&fields.protocolo, "Indique un protocolo."},
      {&fields.carpeta_datos, "Indique la carpeta de datos."},
      {&fields.empresa, "Indique la empresa."},
      {&fields.usuario, "Indique el usuario."},
      {&fields.password, "Indique el password."},
  };
  // Each round expects the message of the first empty field, then fills that field so the next
  // round reaches the following one. There is one message per attempt, and the messages come in
  // this order.
  for (const auto& check : checks) {
    boxes_.Clear();
    EXPECT_FALSE(dialog_.ProbarYGuardar());
    EXPECT_EQ(boxes_.messages(), Shown({{MessageKind::kInformation, check.message}}));
    *check.field = "x";
  }
  // No check passed, so no row was written and no folder was created.
  EXPECT_EQ(page_.settings().GetPrefer("TipoCon"), "");
  EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(DatosConexionTest, AWrongPasswordWritesNoRowsAndNoFile) {
  // SYSDBA's own password with more after it: never the right one.
  LocalDialog().fields().password = company_.company().sysdba().password + "-otra";
  EXPECT_FALSE(dialog_.ProbarYGuardar());
  EXPECT_EQ(boxes_.messages(),
            Shown({{MessageKind::kError, "El usuario o la contraseña no son válidos."}}));
  // A failed connection stores nothing, not even the connection type.
  EXPECT_EQ(page_.settings().GetPrefer("TipoCon"), "");
  EXPECT_EQ(page_.settings().GetPrefer("UsuarioCon"), "");
  EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(DatosConexionTest, AnUnknownCompanyFileGetsTheDataFolderMessage) {
  // A company file missing from the data folder gets the data folder message, not one about the
  // company.
  LocalDialog().fields().empresa = "NO_EXISTE.fdb";
  EXPECT_FALSE(dialog_.ProbarYGuardar());
  EXPECT_EQ(boxes_.messages(),
            Shown({{MessageKind::kError, "La carpeta de datos Microsip no es válida."}}));
}

TEST_F(DatosConexionTest, ALocalConnectionWritesTheFileAndTheRowsWithoutThePassword) {
  EXPECT_TRUE(LocalDialog().ProbarYGuardar());
  EXPECT_EQ(boxes_.messages(),
            Shown({{MessageKind::kInformation, "Conexión exitosa."},
                   {MessageKind::kInformation, "Se ha generado correctamente el archivo."}}));
  const std::string datos = company_.company().data_folder_text();
  // In a new file PASSWD comes first and LR last. LR is "L", the first letter of "L (LOCAL)".
  EXPECT_EQ(IniWithoutPassword(),
            "[CONEXION]\nPASSWD=<password>\nUsuario=SYSDBA\nServidor=LOCALHOST\nDatos=" + datos +
                "\nTipoConexion=TCP\nEmpresa=DEMO.fdb\nLR=L\n");
  // The file holds the password. Masking with 0777 drops the file-type bits, so only the owner's
  // read and write may remain.
  struct stat file_status {};
  ASSERT_EQ(stat(IniPath().c_str(), &file_status), 0);
  EXPECT_EQ(file_status.st_mode & 0777, 0600u);

  const struct {
    const char* nombre;
    std::string valor;
  } rows[] = {{"TipoCon", "L (LOCAL)"},
              {"ServidorCon", "LOCALHOST"},
              {"ProtocoloCon", "TCP"},
              {"CarpetaDatosCon", datos},
              {"EmpresaCon", "DEMO.fdb"},
              {"UsuarioCon", "SYSDBA"},
              {"PassCon", ""}};
  for (const auto& row : rows)
    EXPECT_EQ(page_.settings().GetPrefer(row.nombre), row.valor) << row.nombre;
  // The rows wait for the page's "Guardar".
  EXPECT_EQ(company_.CommittedRowCount(), 0);

  // The service reads the file just written and must reach the same company.
  const Status connected = ServiceConnects();
  EXPECT_TRUE(connected.ok()) << connected.message();
}

TEST_F(DatosConexionTest, ARemoteConnectionWritesTheServerAndConnectsTheService) {
  DatosConexionFields& fields = LocalDialog().fields();
  fields.conexion = "R (REMOTA)";
  dialog_.cConexionChange();
  fields.servidor = "127.0.0.1";
  // The protocol text goes into TipoConexion as typed.
  fields.protocolo = "TCP/IP";
  EXPECT_TRUE(dialog_.ProbarYGuardar());
  EXPECT_EQ(IniWithoutPassword(),
            "[CONEXION]\nPASSWD=<password>\nUsuario=SYSDBA\nServidor=127.0.0.1\nDatos=" +
                company_.company().data_folder_text() +
                "\nTipoConexion=TCP/IP\nEmpresa=DEMO.fdb\nLR=R\n");
  EXPECT_EQ(page_.settings().GetPrefer("TipoCon"), "R (REMOTA)");
  // PassCon stays empty for a remote connection too; the password goes only to the file.
  EXPECT_EQ(page_.settings().GetPrefer("PassCon"), "");

  const Status connected = ServiceConnects();
  EXPECT_TRUE(connected.ok()) << connected.message();
}

TEST_F(DatosConexionTest, LrIsTheFirstCharacterOfTheChoice) {
  const struct {
    const char* conexion;
    const char* lr;
  } cases[] = {{"Remota a mano", "R"}, {"Ñ otra", "Ñ"}, {"", "L"}};
  for (const auto& c : cases) {
    // LocalDialog shows the dialog again each round, so the file from the round before is
    // rewritten.
    LocalDialog().fields().conexion = c.conexion;
    EXPECT_TRUE(dialog_.ProbarYGuardar());
    EXPECT_NE(testing::ReadFile(IniPath()).find(std::string("\nLR=") + c.lr + "\n"),
              std::string::npos)
        << c.conexion;
  }
}

TEST_F(DatosConexionTest, ARewriteKeepsForeignKeysAndReplacesValuesInPlace) {
  std::filesystem::create_directory(Folder());
  // A hand-written file with a comment, lowercase keys, a key the dialog never writes and a second
  // section.
  std::ofstream(IniPath())
      << "; escrito a mano\n[CONEXION]\nlr=R\nExtra=se queda\nusuario=otro\n\n[OTRA]\nDatos=ajeno\n";
  EXPECT_TRUE(LocalDialog().ProbarYGuardar());
  // Existing keys keep their place and their case ("lr", "usuario"). The unknown key and the other
  // section stay, and the missing keys are added at the end of [CONEXION], before its blank line.
  EXPECT_EQ(
      IniWithoutPassword(),
      "; escrito a mano\n[CONEXION]\nlr=L\nExtra=se queda\nusuario=SYSDBA\nPASSWD=<password>\n"
      "Servidor=LOCALHOST\nDatos=" +
          company_.company().data_folder_text() +
          "\nTipoConexion=TCP\nEmpresa=DEMO.fdb\n\n[OTRA]\nDatos=ajeno\n");
  const Status connected = ServiceConnects();
  EXPECT_TRUE(connected.ok()) << connected.message();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode, so the bytes reach the file unchanged.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(DatosConexionTest, AUtf16FileIsRewrittenInUtf16AndTheServiceReadsIt) {
  std::filesystem::create_directory(Folder());
  // A UTF-16LE file with CRLF line ends and only LR in its section.
  WriteBytes(IniPath(), Utf16LeBytes(u"; Guardado con el Bloc de notas\r\n[CONEXION]\r\nLR=R\r\n"));
  EXPECT_TRUE(LocalDialog().ProbarYGuardar());
  const std::string datos = company_.company().data_folder_text();
  const std::string password = company_.company().sysdba().password;
  // The file keeps its encoding and line ends. LR is replaced in place, and the other keys are
  // added after it. Each byte of the password and the folder becomes one UTF-16 unit here.
  const std::u16string expected =
      u"; Guardado con el Bloc de notas\r\n[CONEXION]\r\nLR=L\r\nPASSWD=" +
      std::u16string(password.begin(), password.end()) +
      u"\r\nUsuario=SYSDBA\r\nServidor=LOCALHOST\r\nDatos=" +
      std::u16string(datos.begin(), datos.end()) + u"\r\nTipoConexion=TCP\r\nEmpresa=DEMO.fdb\r\n";
  // Compared with == instead of EXPECT_EQ, so a failure prints none of the bytes, the password
  // among them.
  EXPECT_TRUE(testing::ReadFile(IniPath()) == Utf16LeBytes(expected))
      << "Conexion.ini is not the UTF-16LE file expected";
  const Status connected = ServiceConnects();
  EXPECT_TRUE(connected.ok()) << connected.message();
}

// The names an administrator gives: a data folder, a company and the configurator's own folder
// named in Spanish, into a Conexion.ini that already exists in each encoding it may come in.
class SpanishNamesDatosConexionTest : public DatosConexionTest {
 protected:
  SpanishNamesDatosConexionTest()
      : DatosConexionTest(fixture::SpanishNames(),
                          "Configurador Qor\xC3\xADn \xC2\xBA\xC2\xA0"
                          "1") {}
};

TEST_F(SpanishNamesDatosConexionTest, EachEncodingCarriesTheNamesUnchangedAndTheServiceConnects) {
  const std::string datos = company_.company().data_folder_text();
  const std::string empresa = std::string(company_.company().company_name()) + ".fdb";
  for (const ini::FileEncoding encoding :
       {ini::FileEncoding::kUtf8, ini::FileEncoding::kUtf16Le, ini::FileEncoding::kWindows1252}) {
    SCOPED_TRACE(ini::EncodingName(encoding));
    // Each encoding starts from an empty folder, so the dialog finds only this round's file.
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directory(Folder());
    // The literal is split before "a" because "a" is a hex digit and would join the escape.
    WriteBytes(IniPath(), *ini::EncodeFile("; Conexi\xC3\xB3n de Pe\xC3\xB1"
                                           "a\r\n[CONEXION]\r\n",
                                           encoding));
    // Cleared each round, so the comparison sees only this round's messages.
    boxes_.Clear();
    DatosConexionFields& fields = LocalDialog().fields();
    fields.carpeta_datos = datos;
    fields.empresa = empresa;
    EXPECT_TRUE(dialog_.ProbarYGuardar());
    EXPECT_EQ(boxes_.messages(),
              Shown({{MessageKind::kInformation, "Conexión exitosa."},
                     {MessageKind::kInformation, "Se ha generado correctamente el archivo."}}));
    // Decoded again to check that the file kept the encoding it came in and carries the names as
    // typed.
    const ini::Decoding written = ini::DecodeFile(testing::ReadFile(IniPath()));
    ASSERT_TRUE(written.file);
    EXPECT_EQ(written.file->encoding, encoding);
    const std::string password = company_.company().sysdba().password;
    // In each encoding the new keys follow the comment and header, PASSWD first and LR last, with
    // the file's CRLF.
    EXPECT_TRUE(written.file->text ==
                "; Conexi\xC3\xB3n de Pe\xC3\xB1"
                "a\r\n[CONEXION]\r\nPASSWD=" +
                    password + "\r\nUsuario=SYSDBA\r\nServidor=LOCALHOST\r\nDatos=" + datos +
                    "\r\nTipoConexion=TCP\r\nEmpresa=" + empresa + "\r\nLR=L\r\n")
        << "Conexion.ini does not carry the names as typed";
    // The rows carry the names unchanged as well.
    EXPECT_EQ(page_.settings().GetPrefer("CarpetaDatosCon"), datos);
    EXPECT_EQ(page_.settings().GetPrefer("EmpresaCon"), empresa);
    const Status connected = ServiceConnects();
    EXPECT_TRUE(connected.ok()) << connected.message();
  }
}

// A field kept in a settings row with a character the company database cannot keep is refused
// before anything is tried, naming the field and the characters: the row would keep "?" in their
// place.
TEST_F(DatosConexionTest, AFieldTheCompanyDatabaseCannotKeepIsRefusedNamingIt) {
  const struct {
    std::string DatosConexionFields::*field;
    std::string value;
    std::string message;
  } cases[] = {
      {&DatosConexionFields::carpeta_datos, "/srv/Datos \xE2\x82\xAC/",
       "La carpeta de datos lleva caracteres que la base de datos de la empresa no puede guardar: "
       "\xE2\x82\xAC."},
      {&DatosConexionFields::empresa, "\xE6\x95\xB0\xE6\x8D\xAE.fdb",
       "La empresa lleva caracteres que la base de datos de la empresa no puede guardar: "
       "\xE6\x95\xB0\xE6\x8D\xAE."},
      {&DatosConexionFields::protocolo, "TCP \xE2\x80\x94 IP",
       "El protocolo lleva caracteres que la base de datos de la empresa no puede guardar: "
       "\xE2\x80\x94."},
  };
  for (const auto& c : cases) {
    boxes_.Clear();
    // A pointer to member lets one loop reach the folder, the company and the protocol.
    LocalDialog().fields().*c.field = c.value;
    EXPECT_FALSE(dialog_.ProbarYGuardar()) << c.value;
    EXPECT_EQ(boxes_.messages(), Shown({{MessageKind::kInformation, c.message}}));
    EXPECT_EQ(page_.settings().GetPrefer("CarpetaDatosCon"), "") << c.value;
    // The refusal comes before the connection and before any row or file.
    EXPECT_FALSE(std::filesystem::exists(IniPath())) << c.value;
  }
  // Every Latin-1 character fits: the names of the Spanish tests go through.
  LocalDialog().fields().protocolo = "TCP \xC2\xBA\xC2\xA0\xC3\xBF";
  boxes_.Clear();
  EXPECT_TRUE(dialog_.ProbarYGuardar()) << ::testing::PrintToString(boxes_.messages());
}

// A file that cannot take the connection is refused before any row is saved, with a message that
// names it and says why; the file stays as it was.
TEST_F(DatosConexionTest, AFileThatCannotTakeTheConnectionIsRefusedBeforeAnyRowIsSaved) {
  const std::string path = IniPath().string();
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::string protocolo;
    std::string reason;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "TCP",
       "no es un archivo común, sino una carpeta, una tubería o un dispositivo"},
      {"too large", [&] { WriteBytes(IniPath(), "[CONEXION]\n" + std::string(70000, ';')); }, "TCP",
       "el archivo mide más de 65536 bytes"},
      {"UTF-8 with a stray byte",
       [&] { WriteBytes(IniPath(), "[CONEXION]\nDatos=/srv/Año/\nEmpresa=\xF1\n"); }, "TCP",
       "mezcla UTF-8 con otra codificación en la línea 3"},
      {"Windows-1252 without room for the protocol",
       [&] {
         // Split after the last escape because "a" would be read as a hex digit of it.
         WriteBytes(IniPath(),
                    "[CONEXION]\r\nDatos=/srv/Compa\xF1\xED"
                    "a/\r\n");
       },
       // U+009F: Latin-1 has it, so the settings row can keep it; Windows-1252 has Ÿ there.
       "TCP \xC2\x9F",
       "el valor de TipoConexion lleva caracteres que la codificación del archivo (Windows-1252) no admite"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directory(Folder());
    c.arrange();
    // Reading a FIFO would block with no writer on the other end, so "before" stays empty for it.
    const std::string before =
        std::filesystem::is_regular_file(IniPath()) ? testing::ReadFile(IniPath()) : "";
    boxes_.Clear();
    LocalDialog().fields().protocolo = c.protocolo;
    EXPECT_FALSE(dialog_.ProbarYGuardar()) << c.what;
    // "Conexión exitosa." comes first: the connection is tried and works before the file is
    // refused, and after the refusal no row is saved.
    EXPECT_EQ(boxes_.messages(), Shown({{MessageKind::kInformation, "Conexión exitosa."},
                                        {MessageKind::kError, "No se puede generar el archivo " +
                                                                  path + ": " + c.reason + "."}}))
        << c.what;
    EXPECT_EQ(page_.settings().GetPrefer("TipoCon"), "") << c.what;
    EXPECT_EQ(page_.settings().GetPrefer("EmpresaCon"), "") << c.what;
    // Only a regular file is compared. The FIFO is skipped, since its content cannot be read back.
    if (std::filesystem::is_regular_file(IniPath())) {
      EXPECT_TRUE(testing::ReadFile(IniPath()) == before) << c.what << ": the file changed";
    }
  }
}

TEST_F(DatosConexionTest, AFolderThatCannotBeCreatedGetsTheCatchAllTextAndLeavesTheRowsPending) {
  // A plain file where a folder is needed, so the dialog's folder beneath it cannot be created.
  std::ofstream(company_.program_folder() / "un-archivo") << "x";
  const std::string folder = (company_.program_folder() / "un-archivo" / "conexion").string() + "/";
  // A dialog of the test's own, because dialog_ is bound to Folder().
  DatosConexion dialog(page_.settings(), boxes_, folder);
  dialog.FormShow();
  dialog.fields().carpeta_datos = company_.company().data_folder_text();
  dialog.fields().empresa = "DEMO.fdb";
  dialog.fields().password = company_.company().sysdba().password;
  EXPECT_FALSE(dialog.ProbarYGuardar());
  EXPECT_EQ(boxes_.messages(),
            Shown({{MessageKind::kInformation, "Conexión exitosa."},
                   {MessageKind::kError,
                    "Ha ocurrido un error al intentarse conectar a la base de datos. \rError: No "
                    "existe y no se puede crear la siguiente ruta \r" +
                        folder}}));
  // The rows were written before the folder failed. They stay pending in the page's transaction,
  // and none is committed.
  EXPECT_EQ(page_.settings().GetPrefer("EmpresaCon"), "DEMO.fdb");
  EXPECT_EQ(company_.CommittedRowCount(), 0);
}

TEST_F(DatosConexionTest, ThePagesSaveMakesTheRowsPermanent) {
  EXPECT_TRUE(LocalDialog().ProbarYGuardar());
  // Guardar needs the series, the key and the address, so they are set to let it commit the
  // dialog's rows.
  page_.fields().serie = 2;
  page_.fields().key = "k";
  page_.fields().url_webservice = "https://sorvel.example/";
  page_.Guardar();
  EXPECT_EQ(company_.CommittedValues("EmpresaCon"), std::vector<std::string>{"DEMO.fdb"});
  // PassCon is committed empty; the password reaches only the file.
  EXPECT_EQ(company_.CommittedValues("PassCon"), std::vector<std::string>{""});
}

}  // namespace
}  // namespace tarv::settings
