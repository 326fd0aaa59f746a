/*
 * Tests Registry end to end against a file in a scratch folder. Values written by SetRegistryData
 * in each RegDataType must come back from GetRegistryData and appear as export lines, and key and
 * value names must match without regard to case. Each failure is checked by its full message
 * naming the root, key, value or file. Further tests pin that a rewrite keeps every other byte,
 * line end and mode, that a failed write leaves the file as it was with no temporary file, and how
 * DeleteKey removes whole subtrees. They also cover how RegistryData turns text into a 32-bit
 * integer and how RegistryPathFromEnvironment picks the file.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/platform/registry/registry_fixture.h"

namespace tarv::registry {
namespace {

using testing::FailureOf;
using testing::kMachine;
using testing::Ok;
using testing::ValueOf;
constexpr const char* kLocal = "\\SOFTWARE\\Microsip\\Conexiones\\Local";

using RegistryTest = testing::RegistryFixture;

// kInteger takes a number or decimal text. -1 is stored as the 32 bits ffffffff and reads back
// signed as -1. kString turns 7 into "7". kExpandString is stored as UTF-16LE hex(2) with a
// terminator, so "%A" becomes 25,00 41,00 00,00.
TEST_F(RegistryTest, EachTypeReadsBackAsItsKind) {
  const struct {
    const char* value;
    RegDataType type;
    RegistryData written;
    RegistryData read;
    const char* stored;  // the value's line in the file
  } cases[] = {
      {"Tipo de acceso", RegDataType::kInteger, 1, 1, "\"Tipo de acceso\"=dword:00000001"},
      {"Negativo", RegDataType::kInteger, -1, -1, "\"Negativo\"=dword:ffffffff"},
      {"De texto", RegDataType::kInteger, "2", 2, "\"De texto\"=dword:00000002"},
      {"Directorio de datos", RegDataType::kString, "/srv/Microsip datos/", "/srv/Microsip datos/",
       "\"Directorio de datos\"=\"/srv/Microsip datos/\""},
      {"Número", RegDataType::kString, 7, "7", "\"Número\"=\"7\""},
      {"Ruta", RegDataType::kExpandString, "%A", "%A", "\"Ruta\"=hex(2):25,00,41,00,00,00"},
      {"Crudo", RegDataType::kBinary, std::string("\x01\xff", 2), std::string("\x01\xff", 2),
       "\"Crudo\"=hex:01,ff"},
  };
  for (const auto& c : cases) {
    Ok(registry_.SetRegistryData(kMachine, kLocal, c.value, c.type, c.written));
    const RegistryData read = ValueOf(registry_.GetRegistryData(kMachine, kLocal, c.value));
    EXPECT_EQ(read, c.read) << c.value;
    // The "\n" appended to each expected line checks that a file made from nothing uses LF line
    // ends.
    EXPECT_NE(folder_.Read("registry.reg").find(std::string(c.stored) + "\n"), std::string::npos)
        << c.stored;
  }
}

// kUnknown writes in the type already stored under the name, found without regard to case
// ("protocolo"). The text "2" thus goes into the dword as 2, and the number 5 goes into the string
// as "5".
TEST_F(RegistryTest, UnknownTypeKeepsTheStoredOneAndFailsWithoutOne) {
  Ok(registry_.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 0));
  Ok(registry_.SetRegistryData(kMachine, kLocal, "protocolo", RegDataType::kUnknown, "2"));
  EXPECT_EQ(ValueOf(registry_.GetRegistryData(kMachine, kLocal, "Protocolo")), RegistryData(2));

  Ok(registry_.SetRegistryData(kMachine, kLocal, "Nombre del servidor", RegDataType::kString,
                               "srv"));
  Ok(registry_.SetRegistryData(kMachine, kLocal, "Nombre del servidor", RegDataType::kUnknown, 5));
  EXPECT_EQ(ValueOf(registry_.GetRegistryData(kMachine, kLocal, "Nombre del servidor")),
            RegistryData("5"));

  // No stored value means no type to keep, so the write fails.
  EXPECT_EQ(
      FailureOf(registry_.SetRegistryData(kMachine, kLocal, "Nuevo", RegDataType::kUnknown, 1)),
      "No se puede escribir el valor \"Nuevo\" en la clave del registro "
      "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local\".");
  EXPECT_EQ(FailureOf(registry_.SetRegistryData(kMachine, kLocal, "Protocolo",
                                                RegDataType::kInteger, "TCP")),
            "No se puede escribir el valor \"Protocolo\" en la clave del registro "
            "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local\".");
  EXPECT_EQ(ValueOf(registry_.GetRegistryData(kMachine, kLocal, "Protocolo")), RegistryData(2));
}

// The root key holds keys, never values: a write there is refused and the file stays as it was.
TEST_F(RegistryTest, TheRootKeyTakesNoValue) {
  // The value written first makes the file exist, so the comparison after the loop proves the
  // refused writes changed nothing.
  Ok(registry_.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 0));
  const std::string before = folder_.Read("registry.reg");
  // Both "\" and the empty path normalise to the root itself.
  for (const char* root : {"\\", ""}) {
    EXPECT_EQ(FailureOf(registry_.SetRegistryData(kMachine, root, "Impresora", RegDataType::kString,
                                                  "PDF")),
              "No se puede escribir el valor \"Impresora\" en la clave del registro "
              "\"HKEY_LOCAL_MACHINE\".")
        << root;
  }
  EXPECT_EQ(folder_.Read("registry.reg"), before);
}

// The second write reaches the same key and value through other case, a missing leading backslash,
// a trailing one and Ñ against ñ. The file keeps the spellings of the first write and only the
// data changes to 1.
TEST_F(RegistryTest, KeyAndValueNamesMatchWithoutRegardToCase) {
  Ok(registry_.SetRegistryData(kMachine, "\\Software\\Microsip\\Conexiones\\Compañía",
                               "Tipo de acceso", RegDataType::kInteger, 0));
  Ok(registry_.SetRegistryData(kMachine, "SOFTWARE\\MICROSIP\\CONEXIONES\\COMPAÑÍA\\",
                               "TIPO DE ACCESO", RegDataType::kInteger, 1));
  EXPECT_EQ(ValueOf(registry_.GetRegistryData(
                kMachine, "\\software\\microsip\\conexiones\\compañía", "Tipo de Acceso")),
            RegistryData(1));
  EXPECT_EQ(ValueOf(registry_.SubkeyNames(kMachine, "\\SOFTWARE\\Microsip\\Conexiones")),
            std::vector<std::string>{"Compañía"});
  EXPECT_EQ(folder_.Read("registry.reg"),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Microsip\\Conexiones\\Compañía]\n"
            "\"Tipo de acceso\"=dword:00000001\n");
}

// Without a file every key counts as missing, for reads and listings alike.
TEST_F(RegistryTest, ReadFailuresNameTheKeyAndTheValue) {
  const std::string key_text = "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local\"";
  const std::string missing_key =
      "No se puede abrir la clave del registro " + key_text + ": no existe.";
  // No file at all.
  EXPECT_EQ(FailureOf(registry_.GetRegistryData(kMachine, kLocal, "Tipo de acceso")), missing_key);
  EXPECT_EQ(FailureOf(registry_.SubkeyNames(kMachine, kLocal)), missing_key);

  folder_.Write("registry.reg",
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n"
                "\"Lista\"=hex(7):61,00,00,00,00,00\n"
                "\"Roto\"=dword:xyz\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Otra]\n");
  // An absent value, a type the reader does not handle (hex(7)) and malformed dword data all give
  // the same message naming value and key.
  for (const char* value : {"Nombre del servidor", "Lista", "Roto"}) {
    EXPECT_EQ(FailureOf(registry_.GetRegistryData(kMachine, kLocal, value)),
              "No se puede leer el valor \"" + std::string(value) + "\" de la clave del registro " +
                  key_text + ".");
  }
  EXPECT_EQ(
      FailureOf(registry_.GetRegistryData(kMachine, "\\SOFTWARE\\Microsip\\Conexiones\\Nada", "X")),
      "No se puede abrir la clave del registro \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Nada\": "
      "no existe.");
  // An empty component makes the name invalid, and the message echoes the path as given, double
  // backslash included.
  EXPECT_EQ(
      FailureOf(registry_.GetRegistryData(kMachine, "\\SOFTWARE\\\\Microsip", "X")),
      "No se puede abrir la clave del registro \"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsip\": "
      "el nombre no es válido.");
}

// A directory at the file's path cannot be opened as a file whatever the permissions, so the test
// also holds when run as root.
TEST_F(RegistryTest, AFileThatCannotBeReadLeavesEveryKeyClosed) {
  // A folder where the file should be: readable by nobody, root included.
  std::filesystem::create_directory(file_);
  const std::string expected =
      "No se puede abrir la clave del registro "
      "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\": no se puede leer el archivo " +
      file_ + " (la ruta es una carpeta).";
  EXPECT_EQ(FailureOf(registry_.SubkeyNames(kMachine, "\\SOFTWARE\\Microsip\\Conexiones")),
            expected);
  // The write must fail too instead of treating the unreadable path as an empty registry and
  // replacing it.
  EXPECT_NE(FailureOf(registry_.SetRegistryData(kMachine, "\\SOFTWARE\\Microsip\\Conexiones", "X",
                                                RegDataType::kString, "")),
            "");
}

// The system's reason (a path component that is a file) appears in the message in Spanish.
TEST_F(RegistryTest, AFileThatCannotBeWrittenReportsTheSystemsReasonAndStaysAsItWas) {
  folder_.Write("no-es-carpeta", "");
  Registry blocked(folder_.PathOf("no-es-carpeta/registry.reg"));
  EXPECT_EQ(
      FailureOf(blocked.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 0)),
      "No se puede guardar el archivo del registro " +
          folder_.PathOf("no-es-carpeta/registry.reg") +
          ": una parte de la ruta no es una carpeta.");

  // A file whose folder refuses new files keeps its contents when a change fails (not for root,
  // whom permissions do not stop).
  if (::geteuid() == 0) return;
  // Write once so the file exists with known contents before the folder is locked.
  Ok(registry_.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 0));
  const std::string before = folder_.Read("registry.reg");
  ::chmod(folder_.path().c_str(), 0555);
  // The folder is made read-only while the file itself stays writable, and the save still fails
  // with permission denied. The mode is restored before any check so that the scratch folder can
  // be removed.
  const std::string failure =
      FailureOf(registry_.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 1));
  ::chmod(folder_.path().c_str(), 0755);
  EXPECT_EQ(failure,
            "No se puede guardar el archivo del registro " + file_ + ": permiso denegado.");
  EXPECT_EQ(folder_.Read("registry.reg"), before);
}

// The text after the changed key has CR LF ends, an escaped quote, a comment line and a hex value
// continued over two lines, and all of it must come out byte for byte.
TEST_F(RegistryTest, ARewriteKeepsEveryOtherKeyByteForByteAndLeavesNoTemporaryFile) {
  const std::string others =
      "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\r\n"
      "\"Impresora\"=\"Láser \\\"2\\\"\"\r\n"
      "; nota\r\n"
      "\"Imagen\"=hex:01,\\\r\n"
      "    02\r\n";
  folder_.Write("registry.reg",
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\r\n"
                "\"Protocolo\"=dword:00000000\r\n" +
                    others);
  Ok(registry_.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 2));
  EXPECT_EQ(folder_.Read("registry.reg"),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\r\n"
            "\"Protocolo\"=dword:00000002\r\n" +
                others);
  // After a successful save the folder holds only registry.reg, so no working file is left beside
  // it.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"registry.reg"});
}

// Each kept line keeps its own ending, LF or CR LF, and the last line stays without one.
TEST_F(RegistryTest, EveryLineKeepsItsOwnLineEndAndAFileWithoutAFinalOneGetsNone) {
  // As an editor leaves a file: mostly CR LF, some LF, the last line without a line end.
  const std::string head =
      "Windows Registry Editor Version 5.00\r\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n"
      "\"Tipo de acceso\"=dword:00000001\r\n";
  const std::string tail =
      "\"Directorio de datos\"=\"/srv/Microsip datos/\"\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\r\n"
      "\"Impresora\"=\"Laser\"";
  folder_.Write("registry.reg", head + "\"Protocolo\"=dword:00000000\n" + tail);
  Ok(registry_.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 2));
  EXPECT_EQ(folder_.Read("registry.reg"), head + "\"Protocolo\"=dword:00000002\n" + tail);

  // New lines take the first line's end; the file still ends as it did.
  Ok(registry_.SetRegistryData(kMachine, "\\SOFTWARE\\Velmorant", "Copias", RegDataType::kInteger,
                               3));
  // The new value follows Impresora, the last line. The file had no final line end, so the first
  // line's CR LF is put before the new line and none after it.
  EXPECT_EQ(folder_.Read("registry.reg"),
            head + "\"Protocolo\"=dword:00000002\n" + tail + "\r\n\"Copias\"=dword:00000003");
}

// umask 022 is set so that 0644 is what the mode should be, whatever umask the test runs under.
// The write also has to create the missing etc/tarv folders. The old mask is restored at once.
TEST_F(RegistryTest, AChangeMakesTheFileAndItsFolderReadableByEveryone) {
  Registry nested(folder_.PathOf("etc/tarv/registry.reg"));
  const mode_t old_mask = ::umask(022);
  Ok(nested.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 0));
  ::umask(old_mask);
  EXPECT_EQ(ValueOf(nested.GetRegistryData(kMachine, kLocal, "Protocolo")), RegistryData(0));
  struct stat info {};
  ASSERT_EQ(::stat(nested.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(RegistryTest, DeletingAKeyTakesEverythingBelowIt) {
  Ok(registry_.SetRegistryData(kMachine, kLocal, "Protocolo", RegDataType::kInteger, 0));
  Ok(registry_.SetRegistryData(kMachine, std::string(kLocal) + "\\Hija", "X", RegDataType::kString,
                               "y"));
  Ok(registry_.SetRegistryData(kMachine, "\\SOFTWARE\\Microsip\\Conexiones\\Remota", "Protocolo",
                               RegDataType::kInteger, 1));
  // The path differs in case from the one written, and the delete also takes Local\Hija below it.
  Ok(registry_.DeleteKey(kMachine, "\\software\\microsip\\conexiones\\LOCAL"));
  EXPECT_EQ(ValueOf(registry_.SubkeyNames(kMachine, "\\SOFTWARE\\Microsip\\Conexiones")),
            std::vector<std::string>{"Remota"});
  EXPECT_EQ(FailureOf(registry_.GetRegistryData(kMachine, std::string(kLocal) + "\\Hija", "X")),
            "No se puede abrir la clave del registro "
            "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local\\Hija\": no existe.");
  // Deleting a key already gone is a failure with the "no existe" message, not a silent success.
  EXPECT_EQ(FailureOf(registry_.DeleteKey(kMachine, kLocal)),
            "No se puede abrir la clave del registro "
            "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local\": no existe.");
  // The root cannot be deleted, and the refusal leaves Remota in place.
  EXPECT_EQ(FailureOf(registry_.DeleteKey(kMachine, "\\")),
            "No se puede eliminar la clave raíz del registro \"HKEY_LOCAL_MACHINE\".");
  EXPECT_EQ(ValueOf(registry_.SubkeyNames(kMachine, "\\SOFTWARE\\Microsip\\Conexiones")),
            std::vector<std::string>{"Remota"});
}

// A text converts to a DWORD when it is a whole decimal number of 32 bits, and at no bound beyond.
TEST(RegistryDataTest, ATextIsANumberOnlyWhenItIsAWholeOneThatFits) {
  // Only plain decimal text within the int32 range converts: 2147483648 and -2147483649 each lie
  // one past a bound. The empty string, a trailing letter, a leading space and a plus sign are all
  // refused.
  const struct {
    const char* text;
    std::optional<std::int32_t> number;  // nullopt: no number
  } cases[] = {
      {"1", 1},
      {"-3", -3},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483649", std::nullopt},
      {"", std::nullopt},
      {"1a", std::nullopt},
      {" 1", std::nullopt},
      {"+1", std::nullopt},
      {"TCP", std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<std::int32_t> number = RegistryData(c.text).ToInteger();
    if (c.number) {
      ASSERT_TRUE(number.ok()) << c.text << ": " << number.status().message();
      EXPECT_EQ(*number, *c.number) << c.text;
    } else {
      ASSERT_FALSE(number.ok()) << c.text;
      // A text that is no number gives a refusal, a different kind from the file failures the
      // registry tests expect.
      EXPECT_TRUE(number.status().IsRefused()) << c.text;
      EXPECT_EQ(number.status().message(),
                "El dato \"" + std::string(c.text) + "\" del registro no es un número entero.");
    }
  }
  // The conversion also works the other way, from a number to its decimal text.
  EXPECT_EQ(RegistryData(-7).ToText(), "-7");
  EXPECT_EQ(*RegistryData(-7).ToInteger(), -7);
}

// An empty TARV_REGISTRY counts as unset, so both give the default path. The caller's setting is
// saved first and put back at the end.
TEST(RegistryPathTest, TheEnvironmentMayNameAnotherFile) {
  const char* saved = std::getenv("TARV_REGISTRY");
  const std::string restore = saved != nullptr ? saved : "";
  ::setenv("TARV_REGISTRY", "/tmp/otro.reg", 1);
  EXPECT_EQ(RegistryPathFromEnvironment(), "/tmp/otro.reg");
  ::setenv("TARV_REGISTRY", "", 1);
  EXPECT_EQ(RegistryPathFromEnvironment(), "/etc/tarv/registry.reg");
  ::unsetenv("TARV_REGISTRY");
  EXPECT_EQ(RegistryPathFromEnvironment(), "/etc/tarv/registry.reg");
  if (saved != nullptr) ::setenv("TARV_REGISTRY", restore.c_str(), 1);
}

}  // namespace
}  // namespace tarv::registry
