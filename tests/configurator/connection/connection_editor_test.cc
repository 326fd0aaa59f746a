/*
 * Drives ConnectionEditorController without any window, against a registry export written to a
 * scratch folder, and checks three things: the fields it exposes, the exact text it leaves in the
 * file and the messages it shows. The fixture builds the file, then a Registry over it, then the
 * editor over that Registry and the recorded message boxes, so each test starts from the same four
 * connections. A test calls Show with a mode and a name, edits fields() directly, then calls
 * Aceptar, Eliminar, TypeChanged or NextField. It then reads back the returned Result, the whole
 * file or the sorted connection names, and the recorded messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configurator/connection/connection_editor.h"
#include "configurator/connection/microsip_connection.h"
#include "fixtures/testing/scratch_folder.h"
#include "platform/desktop/testing/recording_message_boxes.h"

namespace tarv::connection {

// Lets gtest print a whole EditorFields when an EXPECT_EQ fails. It sits in the type's own
// namespace so argument-dependent lookup finds it.
void PrintTo(const EditorFields& f, std::ostream* out) {
  *out << "{type " << f.type << ", name \"" << f.name << "\" " << f.name_enabled << ", server \""
       << f.server << "\" " << f.server_enabled << ", protocol " << f.protocol << ", folder \""
       << f.folder << "\"}";
}

namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;
using Result = ConnectionEditorController::Result;

// Prefix of every connection's section header; each section appends the connection name and the
// closing bracket.
constexpr const char* kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\";

class ConnectionEditorTest : public ::testing::Test {
 protected:
  ConnectionEditorTest() {
    // Four sections: Local has access type 1 and no server. Matriz has type 0 and a server. Rota
    // has no access type at all, and Extraña has type 7, which neither kLocalType nor kRemoteType
    // stands for in these tests. Several tests compare the whole file, so they depend on this
    // exact text.
    folder_.Write(
        "registry.reg",
        std::string("Windows Registry Editor Version 5.00\n\n") + kKey +
            "Local]\n\"Tipo de acceso\"=dword:00000001\n\"Protocolo\"=dword:00000000\n"
            "\"Directorio de datos\"=\"/srv/datos/\"\n\"Nombre del servidor\"=\"\"\n\n" +
            kKey +
            "Matriz]\n\"Tipo de acceso\"=dword:00000000\n\"Protocolo\"=dword:00000001\n"
            "\"Directorio de datos\"=\"/srv/matriz/\"\n\"Nombre del servidor\"=\"srv-matriz\"\n\n" +
            kKey + "Rota]\n\"Protocolo\"=dword:00000000\n\n" + kKey +
            "Extraña]\n\"Tipo de acceso\"=dword:00000007\n");
  }

  std::string RegistryText() const { return folder_.Read("registry.reg"); }
  std::vector<std::string> Names() const { return ConnectionNames(registry_); }

  fixture::ScratchFolder folder_;
  // Declared after folder_ because it needs the folder's path, and members are initialised in
  // declaration order.
  registry::Registry registry_{folder_.PathOf("registry.reg")};
  desktop::RecordingMessageBoxes boxes_;
  // Comes after registry_ and boxes_ for the same reason: it is built over both.
  ConnectionEditorController editor_{registry_, boxes_};
};

TEST_F(ConnectionEditorTest, ShowingFillsTheInputsForTheMode) {
  // Stored access type 0 shows as kRemoteType with the server enabled, and an opened connection's
  // name cannot be edited.
  ASSERT_TRUE(editor_.Show(EditorMode::kOpen, "Matriz"));
  EXPECT_EQ(editor_.fields(),
            (EditorFields{kRemoteType, "Matriz", false, "srv-matriz", true, 1, "/srv/matriz/"}));
  // The lowercase name still finds the Local section, and the name field shows the name as asked
  // rather than as stored.
  ASSERT_TRUE(editor_.Show(EditorMode::kOpen, "local"));
  EXPECT_EQ(editor_.fields(),
            (EditorFields{kLocalType, "local", false, "", false, 0, "/srv/datos/"}));
  // An unknown type leaves the inputs as they were, but the name stays fixed.
  editor_.fields().name_enabled = true;
  // Type 7 matches neither known type, so the fields keep Local's values from the previous Show;
  // only name_enabled goes back to false.
  ASSERT_TRUE(editor_.Show(EditorMode::kOpen, "Extraña"));
  EXPECT_EQ(editor_.fields(),
            (EditorFields{kLocalType, "local", false, "", false, 0, "/srv/datos/"}));
  // In kNew mode the name passed in is ignored: the editor offers an editable connection named
  // Local with the default data folder.
  ASSERT_TRUE(editor_.Show(EditorMode::kNew, "Matriz"));
  EXPECT_EQ(editor_.fields(),
            (EditorFields{kLocalType, "Local", true, "", false, 0, "/srv/Microsip datos/"}));
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(ConnectionEditorTest, AConnectionWithoutItsTypeCannotBeOpened) {
  // Show refuses a section without a "Tipo de acceso" value and reports the full key path it could
  // not read.
  EXPECT_FALSE(editor_.Show(EditorMode::kOpen, "Rota"));
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kError,
                 "No se puede leer el valor \"Tipo de acceso\" de la clave del registro "
                 "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Rota\"."}}));
}

TEST_F(ConnectionEditorTest, ANewConnectionIsListedAtOnce) {
  ASSERT_TRUE(editor_.Show(EditorMode::kNew, ""));
  // Switching the type to remote is what enables the server input.
  editor_.TypeChanged(kRemoteType);
  EXPECT_TRUE(editor_.fields().server_enabled);
  EditorFields& fields = editor_.fields();
  fields.name = "Sucursal Norte";
  fields.server = "srv-norte";
  fields.protocol = 2;  // SPX
  fields.folder = "/srv/norte/";
  // kCloseRefill asks the caller to read the list again; the names come back sorted, not in the
  // file's section order.
  EXPECT_EQ(editor_.Aceptar(), Result::kCloseRefill);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Extraña", "Local", "Matriz", "Rota", "Sucursal Norte"}));
  EXPECT_TRUE(boxes_.messages().empty());
}

// Every value the editor writes, from its own input, compared with the whole file: a new connection
// (remote or local) is appended whole, an opened one rewritten in place.
TEST_F(ConnectionEditorTest, AceptarWritesTheFourValuesOfTheConnectionFromItsInputs) {
  // Every case restores this text first, so each result is compared against the fixture's file
  // alone.
  const std::string before = RegistryText();
  // Local's four values exactly as the fixture wrote them, found and replaced to build the
  // expected in-place rewrite.
  const std::string local_values =
      "\"Tipo de acceso\"=dword:00000001\n\"Protocolo\"=dword:00000000\n"
      "\"Directorio de datos\"=\"/srv/datos/\"\n\"Nombre del servidor\"=\"\"\n";
  const struct {
    const char* what;
    EditorMode mode;
    const char* opened;
    EditorFields fields;
    std::string expected;
  } cases[] = {
      {"a new remote connection",
       EditorMode::kNew,
       "",
       {kRemoteType, "Sucursal Ñuñoa", true, "srv-ñuñoa", true, 2, "/srv/Compañía/"},
       before + "\n" + kKey +
           "Sucursal Ñuñoa]\n\"Tipo de acceso\"=dword:00000000\n\"Protocolo\"=dword:00000002\n"
           "\"Directorio de datos\"=\"/srv/Compañía/\"\n\"Nombre del servidor\"=\"srv-ñuñoa\"\n"},
      {"a new local connection, whose server is not kept",
       EditorMode::kNew,
       "",
       {kLocalType, "Almacén", true, "no se guarda", false, 1, "/srv/almacén/"},
       before + "\n" + kKey +
           "Almacén]\n\"Tipo de acceso\"=dword:00000001\n\"Protocolo\"=dword:00000001\n"
           "\"Directorio de datos\"=\"/srv/almacén/\"\n\"Nombre del servidor\"=\"\"\n"},
      {"a local connection opened and made remote",
       EditorMode::kOpen,
       "Local",
       {kRemoteType, "Local", false, "srv-local", true, 2, "/srv/otra/"},
       [&] {
         std::string text = before;
         // Replacing only Local's values keeps its header and every other section where they were,
         // which is what an in-place rewrite must produce.
         text.replace(text.find(local_values), local_values.size(),
                      "\"Tipo de acceso\"=dword:00000000\n\"Protocolo\"=dword:00000002\n"
                      "\"Directorio de datos\"=\"/srv/otra/\"\n"
                      "\"Nombre del servidor\"=\"srv-local\"\n");
         return text;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the previous case's write.
    folder_.Write("registry.reg", before);
    ASSERT_TRUE(editor_.Show(c.mode, c.opened));
    // The fields are replaced whole after Show, as if every input had been typed.
    editor_.fields() = c.fields;
    // New connections ask for the list to be reread; an opened one only closes the window.
    EXPECT_EQ(editor_.Aceptar(),
              c.mode == EditorMode::kNew ? Result::kCloseRefill : Result::kClose);
    EXPECT_EQ(RegistryText(), c.expected);
  }
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(ConnectionEditorTest, ARemoteConnectionSwitchedToLocalKeepsNoServer) {
  const std::string before = RegistryText();
  ASSERT_TRUE(editor_.Show(EditorMode::kOpen, "Matriz"));
  // Switching an opened remote connection to local disables the server input, and Aceptar then
  // stores an empty server.
  editor_.TypeChanged(kLocalType);
  EXPECT_FALSE(editor_.fields().server_enabled);
  EXPECT_EQ(editor_.Aceptar(), Result::kClose);
  std::string expected = before;
  // 31 is the length of the found text: the 16-character quoted value name, "=", "dword:" and
  // eight digits, so exactly that value is swapped.
  expected.replace(expected.find("\"Tipo de acceso\"=dword:00000000"), 31,
                   "\"Tipo de acceso\"=dword:00000001");
  // 34 likewise spans the 21-character quoted name, "=" and the 12-character quoted server.
  expected.replace(expected.find("\"Nombre del servidor\"=\"srv-matriz\""), 34,
                   "\"Nombre del servidor\"=\"\"");
  EXPECT_EQ(RegistryText(), expected);
}

TEST_F(ConnectionEditorTest, DeletingFromANewConnectionWindowDeletesTheConnectionNamedLocal) {
  ASSERT_TRUE(editor_.Show(EditorMode::kNew, ""));
  // A new-connection window still holds the default name Local, so Eliminar removes that section.
  EXPECT_EQ(editor_.Eliminar(), Result::kCloseRefill);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Extraña", "Matriz", "Rota"}));
  // A connection that is not there: nothing to say, the list is read again.
  EXPECT_EQ(editor_.Eliminar(), Result::kCloseRefill);
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(ConnectionEditorTest, NamesThatAreNoConnectionNameAreRefusedAndNothingIsWritten) {
  const std::string before = RegistryText();
  // Opening quote and the list key without a trailing backslash; the expected messages append the
  // rest.
  const std::string list_key = "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones";
  const struct {
    const char* name;
    const char* message;
    RecordedMessage
        opening;  // "Abrir conexión" with that name: the registry's answer, or the same refusal
  } cases[] = {
      {"",
       "Escriba el nombre de la conexión.",
       {MessageKind::kError,
        "No se puede leer el valor \"Tipo de acceso\" de la clave del registro " + list_key +
            "\"."}},
      {"   ",
       "Escriba el nombre de la conexión.",
       {MessageKind::kError,
        "No se puede abrir la clave del registro " + list_key + "\\   \": no existe."}},
      {"\t",
       "Escriba el nombre de la conexión.",
       {MessageKind::kError,
        "No se puede abrir la clave del registro " + list_key + "\\\t\": no existe."}},
      {"Local\\Otra",
       "El nombre de la conexión no puede llevar el carácter \"\\\".",
       {MessageKind::kInformation, "El nombre de la conexión no puede llevar el carácter \"\\\"."}},
      {"\\",
       "El nombre de la conexión no puede llevar el carácter \"\\\".",
       {MessageKind::kInformation, "El nombre de la conexión no puede llevar el carácter \"\\\"."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    // kNew offers Local; the name is then replaced by each bad one, so the refusal is checked
    // before anything touches the file.
    ASSERT_TRUE(editor_.Show(EditorMode::kNew, ""));
    editor_.fields().name = c.name;
    // kStay keeps the window open, and Aceptar and Eliminar each add the same informational
    // refusal.
    EXPECT_EQ(editor_.Aceptar(), Result::kStay);
    EXPECT_EQ(editor_.Eliminar(), Result::kStay);
    // Opening by such a name differs: blank names reach the registry and fail there, while a
    // backslash is refused before any lookup.
    EXPECT_FALSE(editor_.Show(EditorMode::kOpen, c.name));
    const RecordedMessage refusal{MessageKind::kInformation, c.message};
    EXPECT_EQ(boxes_.messages(), (std::vector<RecordedMessage>{refusal, refusal, c.opening}));
    // No case changes the file.
    EXPECT_EQ(RegistryText(), before);
  }
}

TEST_F(ConnectionEditorTest, AValueThatCannotBeWrittenIsReportedAndTheWindowStays) {
  // A plain file named bloqueo makes bloqueo/registry.reg unreachable, since one part of the path
  // is not a folder.
  folder_.Write("bloqueo", "");
  registry::Registry blocked(folder_.PathOf("bloqueo/registry.reg"));
  // A separate editor over the blocked Registry; the fixture's editor_ keeps the normal file.
  ConnectionEditorController editor(blocked, boxes_);
  ASSERT_TRUE(editor.Show(EditorMode::kNew, ""));
  // The save error keeps the window open, so the user can try again.
  EXPECT_EQ(editor.Aceptar(), Result::kStay);
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kError, "No se puede guardar el archivo del registro " +
                                          folder_.PathOf("bloqueo/registry.reg") +
                                          ": una parte de la ruta no es una carpeta."}}));
}

TEST_F(ConnectionEditorTest, AFolderTheFilesEncodingLacksRefusesTheWholeConnectionAndSaysWhy) {
  // A REGEDIT4 export in Windows-1252 ("Compañía"), which has no place for "数据".
  const std::string before = "REGEDIT4\r\n\r\n" + std::string(kKey) +
                             "Compa\xF1\xED"
                             "a]\r\n\"Protocolo\"=dword:00000000\r\n";
  // A file with CRLF line ends and the older header, holding one connection.
  folder_.Write("registry.reg", before);
  ASSERT_TRUE(editor_.Show(EditorMode::kNew, ""));
  editor_.fields().name = "Nueva";
  editor_.fields().folder = "/srv/数据/";
  // The folder cannot be encoded, so Aceptar stays and writes none of the new connection's values,
  // not even its key.
  EXPECT_EQ(editor_.Aceptar(), Result::kStay);
  EXPECT_EQ(
      boxes_.messages(),
      (std::vector<RecordedMessage>{
          {MessageKind::kError,
           "No se puede escribir el valor \"Directorio de datos\" en la clave del registro "
           "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Nueva\": lleva caracteres que la "
           "codificación del archivo del registro " +
               folder_.PathOf("registry.reg") + " (Windows-1252) no admite."}}));
  // The file is unchanged byte for byte, and its one connection is still listed after decoding
  // from Windows-1252.
  EXPECT_EQ(RegistryText(), before);
  EXPECT_EQ(Names(), std::vector<std::string>{"Compañía"});
}

// In kNew mode Enter leaves the type for the name. In kOpen mode the name is fixed, so Enter goes
// from the type to the server for a remote connection, or straight to the protocol for a local
// one, whose server input is disabled.
TEST_F(ConnectionEditorTest, EnterMovesAsTheModeAndTheTypeSay) {
  const struct {
    EditorMode mode;
    int type;
    EditorField from;
    EditorField to;
  } cases[] = {
      {EditorMode::kNew, kLocalType, EditorField::kType, EditorField::kName},
      {EditorMode::kNew, kRemoteType, EditorField::kType, EditorField::kName},
      {EditorMode::kOpen, kRemoteType, EditorField::kType, EditorField::kServer},
      {EditorMode::kOpen, kLocalType, EditorField::kType, EditorField::kProtocol},
      {EditorMode::kNew, kRemoteType, EditorField::kName, EditorField::kServer},
      {EditorMode::kNew, kLocalType, EditorField::kName, EditorField::kProtocol},
      {EditorMode::kOpen, kLocalType, EditorField::kServer, EditorField::kProtocol},
      {EditorMode::kNew, kRemoteType, EditorField::kProtocol, EditorField::kFolder},
      {EditorMode::kOpen, kLocalType, EditorField::kFolder, EditorField::kAccept},
  };
  for (const auto& c : cases) {
    // Each case reopens Local in its mode and sets the type before asking where Enter leads.
    ASSERT_TRUE(editor_.Show(c.mode, "Local"));
    editor_.TypeChanged(c.type);
    EXPECT_EQ(editor_.NextField(c.from), c.to) << "mode " << static_cast<int>(c.mode) << " type "
                                               << c.type << " from " << static_cast<int>(c.from);
  }
}

}  // namespace
}  // namespace tarv::connection
