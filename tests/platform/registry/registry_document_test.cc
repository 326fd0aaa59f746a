/*
 * Tests the text layer of registry exports. ParseValueData reads the data after a value's equals
 * sign into a StoredValue. FormatValueLine and ParseValueLine turn a name and value into one line
 * and back. RegistryDocument parses a whole export, answers HasKey, GetValue and SubkeyNames
 * without regard to case, and edits the text with SetValue and DeleteKey. The edit tests compare
 * ToText with the exact text expected, so they pin that only the changed value's lines are
 * rewritten and every other byte, line end and comment stays. NormalizeKeyPath is checked for how
 * it trims a path and which paths it refuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/registry_document.h"
#include "platform/registry/value_text.h"

namespace tarv::registry {

// Declared in the value's own namespace so gtest finds it by argument-dependent lookup; a failed
// EXPECT_EQ then shows the type as a number, the content and the dword instead of a dump of the
// struct's bytes.
void PrintTo(const StoredValue& value, std::ostream* out) {
  *out << "{type " << static_cast<int>(value.type) << ", \"" << value.content << "\", "
       << value.dword << "}";
}

namespace {

// RegistryDocument takes the full path with the root spelt out, unlike Registry, which takes the
// root separately.
constexpr const char* kLocal = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local";

// The prefix before the colon picks the type and is matched without regard to case ("DWORD:").
// dword data must be one to eight hex digits, so nine digits, none, or a non-hex "g" are refused.
// hex(4) is a little-endian DWORD: 2a,00,00,00 reads as 42. hex(1) and hex(2) are UTF-16LE text
// with a terminating zero unit, turned into UTF-8: 25,00 41,00 f1,00 00,00 are the units 0x25,
// 0x41, 0xF1, which give "%A" and the two-byte form of ñ, with the terminator dropped.
TEST(ValueTextTest, ReadsTheDataFormsOfRegistryExports) {
  // A row whose expected value is {} is text the parser must refuse, because {} is what
  // ParseValueData returns then. The refused rows include types this layer does not read (hex(7),
  // hex(b)), a quoted string left open or followed by more text, a trailing comma, a byte that is
  // not exactly two digits, and an odd byte count for UTF-16.
  const struct {
    const char* data;
    StoredValue expected;
  } cases[] = {
      {R"("C:\\Microsip datos\\")", {ValueType::kString, "C:\\Microsip datos\\", 0}},
      {R"("dice \"hola\"")", {ValueType::kString, "dice \"hola\"", 0}},
      {R"("")", {ValueType::kString, "", 0}},
      {"dword:00000001", {ValueType::kDword, "", 1}},
      {"DWORD:FFFFFFFF", {ValueType::kDword, "", 0xFFFFFFFF}},
      {"hex:01,ff,00", {ValueType::kBinary, std::string("\x01\xff\x00", 3), 0}},
      {"hex:", {ValueType::kBinary, "", 0}},
      {"hex(2):25,00,41,00,f1,00,00,00", {ValueType::kExpandString, "%A\xC3\xB1", 0}},  // "%Añ"
      {"hex(1):61,00,0a,00,62,00,00,00", {ValueType::kString, "a\nb", 0}},
      {"hex(4):2a,00,00,00", {ValueType::kDword, "", 42}},
      // Types and forms this layer does not read.
      {"hex(7):61,00,00,00,00,00", {}},
      {"hex(b):01,00,00,00,00,00,00,00", {}},
      {"dword:123456789", {}},
      {"dword:", {}},
      {"dword:12g4", {}},
      {R"("sin cerrar)", {}},
      {R"("texto" de más)", {}},
      {"hex:01,02,", {}},
      {"hex:1ff", {}},
      {"hex(2):41", {}},  // an odd number of bytes
      // The bounds of UTF-16: the first and the last surrogate pair, then halves alone.
      {"hex(1):00,d8,00,dc,00,00", {ValueType::kString, "\xF0\x90\x80\x80", 0}},
      {"hex(1):ff,db,ff,df,00,00", {ValueType::kString, "\xF4\x8F\xBF\xBF", 0}},
      {"hex(1):ff,d7,00,e0,00,00", {ValueType::kString, "\xED\x9F\xBF\xEE\x80\x80", 0}},
      {"hex(1):00,d8,41,00,00,00", {}},
      {"hex(2):ff,db,00,00", {}},
      {"hex(2):00,dc,00,00", {}},
      {"hex(2):ff,df,00,00", {}},
      {"-", {}},
      {"", {}},
  };
  // The surrogate rows check the edges of the range: the lowest pair (d800 dc00) and the highest
  // pair (dbff dfff) each become one four-byte UTF-8 character. d7ff and e000, just outside the
  // surrogate range, are ordinary three-byte characters. A high half followed by a non-surrogate,
  // or either half alone before the terminator, is refused.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseValueData(c.data), c.expected) << c.data;
  }
}

// Formatting writes a dword as eight lowercase hex digits, even though parsing accepts uppercase.
// It escapes quotes and backslashes in both name and string with a backslash, writes the empty
// name as @, and writes binary data as lowercase hex pairs.
TEST(ValueTextTest, ValueLinesReadBackAsWritten) {
  // The rows with a null line hold CR, LF or characters beyond the BMP. Their exact spelling is
  // not fixed here, only that they stay on one line and read back to the same value.
  const struct {
    const char* name;
    StoredValue value;
    const char* line;  // nullptr: only the round trip is checked
  } cases[] = {
      {"Tipo de acceso", {ValueType::kDword, "", 1}, R"("Tipo de acceso"=dword:00000001)"},
      {"Protocolo", {ValueType::kDword, "", 0xFFFFFFFE}, R"("Protocolo"=dword:fffffffe)"},
      {"Directorio de datos",
       {ValueType::kString, "/srv/Microsip datos/", 0},
       R"("Directorio de datos"="/srv/Microsip datos/")"},
      {"Ruta", {ValueType::kString, "C:\\Dir \"x\"\\", 0}, R"("Ruta"="C:\\Dir \"x\"\\")"},
      {"", {ValueType::kString, "predeterminado", 0}, R"(@="predeterminado")"},
      {"Nombre \"raro\"", {ValueType::kString, "", 0}, R"("Nombre \"raro\""="")"},
      {"Datos", {ValueType::kBinary, std::string("\x00\x7f\xfe", 3), 0}, R"("Datos"=hex:00,7f,fe)"},
      {"Varias", {ValueType::kString, "uno\r\ndos", 0}, nullptr},
      {"Expandible", {ValueType::kExpandString, "%TEMP%\\Compañía €", 0}, nullptr},
      {"Emoji", {ValueType::kString, "a\n\xF0\x9F\x98\x80", 0}, nullptr},
  };
  for (const auto& c : cases) {
    const std::string line = FormatValueLine(c.name, c.value);
    if (c.line != nullptr) {
      EXPECT_EQ(line, c.line);
    }
    // Each value must fit on one physical line whatever its content, or the line-based document
    // would split it.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    const auto parsed = ParseValueLine(line);
    ASSERT_TRUE(parsed.has_value()) << line;
    EXPECT_EQ(parsed->name, c.name);
    EXPECT_EQ(ParseValueData(parsed->data), c.value) << line;
  }
  // A name with a line break cannot be put on one line, so it throws, as does a StoredValue left
  // at its default.
  EXPECT_THROW(FormatValueLine("dos\nlíneas", {ValueType::kString, "x", 0}), std::invalid_argument);
  EXPECT_THROW(FormatValueLine("x", {}), std::invalid_argument);
}

TEST(RegistryDocumentTest, KeysAndValuesMatchWithoutRegardToCase) {
  const RegistryDocument document = RegistryDocument::Parse(
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compañía]\n"
      "\"Tipo de acceso\"=dword:00000000\n"
      "\"Directorio de datos\"=\"/srv/datos/\"\n"
      "\"Binario\"=hex:01,02,\\\n"
      "  03,04\n"
      "\"Nombre del servidor\"=\"srv\"\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\compañía]\n"
      "\"Tipo de acceso\"=dword:00000001\n");
  const char* key = "hkey_local_machine\\software\\MICROSIP\\conexiones\\COMPAÑÍA";
  EXPECT_TRUE(document.HasKey(key));
  EXPECT_EQ(document.GetValue(key, "TIPO DE ACCESO"),
            (StoredValue{ValueType::kDword, "", 0}));  // first section
  EXPECT_EQ(document.GetValue(key, "directorio de DATOS"),
            (StoredValue{ValueType::kString, "/srv/datos/", 0}));
  EXPECT_EQ(document.GetValue(key, "Binario"),
            (StoredValue{ValueType::kBinary, "\x01\x02\x03\x04", 0}));
  EXPECT_EQ(document.GetValue(key, "Nombre del servidor"),
            (StoredValue{ValueType::kString, "srv", 0}));
  // A missing value and a missing key both read as nullopt rather than as an error.
  EXPECT_EQ(document.GetValue(key, "Protocolo"), std::nullopt);
  EXPECT_EQ(document.GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Otra", "Tipo de acceso"),
            std::nullopt);
}

// SubkeyNames lists only the immediate children of the key. "Local" appears once although
// LOCAL\Otra names it again in other case. Matriz is listed though only Matriz\Detalle has a
// section. ConexionesViejas is left out because a parent must be matched up to a backslash, not as
// a bare string prefix. "Con ] corchete" shows that a section name runs to the bracket that ends
// the line, not to the first one.
TEST(RegistryDocumentTest, SubkeysAreListedOnceSortedAndIncludeKeysKnownOnlyFromDeeperOnes) {
  const RegistryDocument document = RegistryDocument::Parse(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones]\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\remota]\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Matriz\\Detalle]\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\LOCAL\\Otra]\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\ConexionesViejas\\X]\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Con ] corchete]\n");
  const char* key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones";
  EXPECT_EQ(document.SubkeyNames(key),
            (std::vector<std::string>{"Con ] corchete", "Local", "Matriz", "remota"}));
  EXPECT_TRUE(document.HasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Matriz"));
  // An ancestor that only deeper sections imply counts as a key.
  EXPECT_TRUE(document.HasKey("HKEY_LOCAL_MACHINE\\SOFTWARE"));
  // "Conexion" is a string prefix of a real key name but not a key.
  EXPECT_FALSE(document.HasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexion"));
  EXPECT_TRUE(
      document.SubkeyNames("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\remota").empty());
}

// A file as another program may have left it: CR LF line ends, a comment, odd blanks, hex data over
// two lines, another key after the one changed.
const std::string kHandMade =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; conexiones de Microsip\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\r\n"
    "\"Tipo de Acceso\" = dword:00000001\r\n"
    "\"Imagen\"=hex:01,02,\\\r\n"
    "  03\r\n"
    "\"Directorio de Datos\"=\"C:\\\\Microsip datos\\\\\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\r\n"
    "\"Impresora\"=\"Laser  1\"\r\n";

// Case 1: the line is rewritten with the name as the file spells it ("Tipo de Acceso"), and the
// spaces around "=" go with the old text. Case 2: a value continued over two lines becomes one
// line. Case 3: a new value follows the key's last value, before the blank line. Case 4: a new
// key's outer backslashes are trimmed, and it is appended after a blank line. Every added line
// uses the file's CR LF.
TEST(RegistryDocumentTest, SettingAValueChangesOnlyItsOwnLines) {
  const struct {
    const char* what;
    const char* key;
    const char* name;
    StoredValue value;
    std::string expected;
  } cases[] = {
      {"existing value, name kept as spelt",
       kLocal,
       "tipo de acceso",
       {ValueType::kDword, "", 0},
       "Windows Registry Editor Version 5.00\r\n\r\n; conexiones de Microsip\r\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\r\n"
       "\"Tipo de Acceso\"=dword:00000000\r\n"
       "\"Imagen\"=hex:01,02,\\\r\n  03\r\n"
       "\"Directorio de Datos\"=\"C:\\\\Microsip datos\\\\\"\r\n\r\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\r\n\"Impresora\"=\"Laser  1\"\r\n"},
      {"value over two lines",
       kLocal,
       "IMAGEN",
       {ValueType::kBinary, "\x09", 0},
       "Windows Registry Editor Version 5.00\r\n\r\n; conexiones de Microsip\r\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\r\n"
       "\"Tipo de Acceso\" = dword:00000001\r\n"
       "\"Imagen\"=hex:09\r\n"
       "\"Directorio de Datos\"=\"C:\\\\Microsip datos\\\\\"\r\n\r\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\r\n\"Impresora\"=\"Laser  1\"\r\n"},
      {"new value goes after the key's last one",
       kLocal,
       "Nombre del servidor",
       {ValueType::kString, "", 0},
       "Windows Registry Editor Version 5.00\r\n\r\n; conexiones de Microsip\r\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\r\n"
       "\"Tipo de Acceso\" = dword:00000001\r\n"
       "\"Imagen\"=hex:01,02,\\\r\n  03\r\n"
       "\"Directorio de Datos\"=\"C:\\\\Microsip datos\\\\\"\r\n"
       "\"Nombre del servidor\"=\"\"\r\n\r\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\r\n\"Impresora\"=\"Laser  1\"\r\n"},
      {"new key goes at the end",
       "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Remota\\",
       "Protocolo",
       {ValueType::kDword, "", 2},
       kHandMade + "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Remota]\r\n"
                   "\"Protocolo\"=dword:00000002\r\n"},
  };
  for (const auto& c : cases) {
    // Each case parses the untouched text again, so edits never pile up from one case to the next.
    RegistryDocument document = RegistryDocument::Parse(kHandMade);
    document.SetValue(c.key, c.name, c.value);
    EXPECT_EQ(document.ToText(), c.expected) << c.what;
  }
}

// A document built from nothing gets the version-5 header, an empty line and LF line ends before
// its first key.
TEST(RegistryDocumentTest, ANewDocumentStartsWithTheExportHeader) {
  RegistryDocument document;
  document.SetValue(kLocal, "Tipo de acceso", {ValueType::kDword, "", 1});
  EXPECT_EQ(document.ToText(),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n"
            "\"Tipo de acceso\"=dword:00000001\n");
  // An empty component between two backslashes makes the key path invalid, and SetValue throws
  // instead of writing a section.
  EXPECT_THROW(document.SetValue("HKEY_LOCAL_MACHINE\\\\SOFTWARE", "x", {ValueType::kDword, "", 1}),
               std::invalid_argument);
}

// Deleting Local also removes LOCAL\Hija, matched without regard to case, and each removed section
// takes the blank line after it. Local2 stays although its name starts with "Local", because
// descendants are matched up to a backslash.
TEST(RegistryDocumentTest, DeletingAKeyRemovesEverythingBelowItAndNothingElse) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n\"Protocolo\"=dword:00000000\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local2]\n\"Protocolo\"=dword:00000001\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\LOCAL\\Hija]\n\"X\"=\"y\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\n\"Impresora\"=\"Laser\"\n";
  RegistryDocument document = RegistryDocument::Parse(text);
  EXPECT_TRUE(document.DeleteKey("hkey_local_machine\\software\\microsip\\conexiones\\local"));
  EXPECT_EQ(
      document.ToText(),
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local2]\n\"Protocolo\"=dword:00000001\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\n\"Impresora\"=\"Laser\"\n");
  // The key is gone now, so a second delete reports false instead of changing anything.
  EXPECT_FALSE(document.DeleteKey(kLocal));
}

// One leading and one trailing backslash are dropped, so "\" alone becomes the empty path of the
// root. An empty component or a line break inside the path gives nullopt.
TEST(RegistryDocumentTest, KeyPathsLoseTheirOuterSeparatorsAndRefuseEmptyNames) {
  EXPECT_EQ(NormalizeKeyPath("\\SOFTWARE\\Microsip\\Conexiones\\"),
            "SOFTWARE\\Microsip\\Conexiones");
  EXPECT_EQ(NormalizeKeyPath("\\"), "");
  EXPECT_EQ(NormalizeKeyPath("SOFTWARE\\\\Microsip"), std::nullopt);
  EXPECT_EQ(NormalizeKeyPath("SOFTWARE\\Micro\nsip"), std::nullopt);
}

}  // namespace
}  // namespace tarv::registry
