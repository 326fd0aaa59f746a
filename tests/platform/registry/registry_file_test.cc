// The registry file as Windows leaves it: the exports' encodings read and written back as they
// were, and files that are no registry file refused at once with the file and the reason named.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/status/status.h"
#include "tests/platform/registry/registry_fixture.h"
#include "tests/platform/text/utf16_le_bytes.h"

namespace tarv::registry {
namespace {

using tarv::testing::Utf16LeBytes;

using testing::FailureOf;
using testing::kMachine;
using testing::Ok;
using testing::ValueOf;
// Registry paths start with a backslash and leave out the root, which is passed apart as kMachine.
// Messages print them with HKEY_LOCAL_MACHINE in front.
constexpr const char* kList = "\\SOFTWARE\\Microsip\\Conexiones";
constexpr const char* kCompany = "\\SOFTWARE\\Microsip\\Conexiones\\Compañía España";

using RegistryFileTest = testing::RegistryFixture;

// Each file must be written back in the encoding it was found in, with its own header or none and
// its own line ends. That covers UTF-16LE with CR LF, UTF-8 with a byte order mark and LF and no
// header, and REGEDIT4 in Windows-1252 with CR LF. The new value carries ñ and €, so a write that
// fell back to UTF-8 would show in the byte comparison: in the Windows-1252 file they must be the
// single bytes F1 and 80.
TEST_F(RegistryFileTest, EachEncodingOfTheExportsIsReadAndWrittenBackAsItWas) {
  const struct {
    const char* encoding;
    std::string before;  // the file as found
    std::string after;   // the same file once "Protocolo" is 2 and a new value is added
  } cases[] = {
      {"UTF-16LE export",
       Utf16LeBytes(u"Windows Registry Editor Version 5.00\r\n\r\n"
                    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compañía España]\r\n"
                    u"\"Tipo de acceso\"=dword:00000001\r\n"
                    u"\"Protocolo\"=dword:00000000\r\n"
                    u"\"Directorio de datos\"=\"C:\\\\Microsip datos\\\\Año 2024\\\\\"\r\n\r\n"),
       Utf16LeBytes(u"Windows Registry Editor Version 5.00\r\n\r\n"
                    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compañía España]\r\n"
                    u"\"Tipo de acceso\"=dword:00000001\r\n"
                    u"\"Protocolo\"=dword:00000002\r\n"
                    u"\"Directorio de datos\"=\"C:\\\\Microsip datos\\\\Año 2024\\\\\"\r\n"
                    u"\"Nombre del servidor\"=\"Señor €\"\r\n\r\n")},
      {"UTF-8 with byte order mark",
       "\xEF\xBB\xBF[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compañía España]\n"
       "\"Tipo de acceso\"=dword:00000001\n\"Protocolo\"=dword:00000000\n"
       "\"Directorio de datos\"=\"C:\\\\Microsip datos\\\\Año 2024\\\\\"\n",
       "\xEF\xBB\xBF[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compañía España]\n"
       "\"Tipo de acceso\"=dword:00000001\n\"Protocolo\"=dword:00000002\n"
       "\"Directorio de datos\"=\"C:\\\\Microsip datos\\\\Año 2024\\\\\"\n"
       "\"Nombre del servidor\"=\"Señor €\"\n"},
      {"Windows-1252 REGEDIT4",
       "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compa\xF1\xED"
       "a Espa\xF1"
       "a]\r\n"
       "\"Tipo de acceso\"=dword:00000001\r\n\"Protocolo\"=dword:00000000\r\n"
       "\"Directorio de datos\"=\"C:\\\\Microsip datos\\\\A\xF1o 2024\\\\\"\r\n",
       "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compa\xF1\xED"
       "a Espa\xF1"
       "a]\r\n"
       "\"Tipo de acceso\"=dword:00000001\r\n\"Protocolo\"=dword:00000002\r\n"
       "\"Directorio de datos\"=\"C:\\\\Microsip datos\\\\A\xF1o 2024\\\\\"\r\n"
       "\"Nombre del servidor\"=\"Se\xF1or \x80\"\r\n"},
  };
  // Every case overwrites the same fixture file, and each expectation relies on registry_ reading
  // what is on disk at that call.
  for (const auto& c : cases) {
    folder_.Write("registry.reg", c.before);
    EXPECT_TRUE(registry_.CheckReadable().ok()) << c.encoding;
    EXPECT_EQ(ValueOf(registry_.SubkeyNames(kMachine, kList)),
              std::vector<std::string>{"Compañía España"})
        << c.encoding;
    EXPECT_EQ(ValueOf(registry_.GetRegistryData(kMachine, kCompany, "Directorio de datos")),
              RegistryData("C:\\Microsip datos\\Año 2024\\"))
        << c.encoding;
    // Protocolo is rewritten in place, and the new value goes after the key's last one. "after"
    // differs from "before" in exactly those two lines.
    Ok(registry_.SetRegistryData(kMachine, kCompany, "Protocolo", RegDataType::kInteger, 2));
    Ok(registry_.SetRegistryData(kMachine, kCompany, "Nombre del servidor", RegDataType::kString,
                                 "Señor €"));
    EXPECT_EQ(folder_.Read("registry.reg"), c.after) << c.encoding;
    // Reading the new value back checks that the encoding used for writing decodes to the same
    // UTF-8 text.
    EXPECT_EQ(ValueOf(registry_.GetRegistryData(kMachine, kCompany, "Nombre del servidor")),
              RegistryData("Señor €"))
        << c.encoding;
  }
}

// Ω has no byte in Windows-1252. The value write and the key creation are each refused with a
// message naming the value or key, the file and its encoding. Nothing is stored with a lossy
// substitute.
TEST_F(RegistryFileTest, AWindows1252FileRefusesATextItCannotHoldAndStaysAsItWas) {
  const std::string before =
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compa\xF1\xED"
      "a Espa\xF1"
      "a]\n"
      "\"Protocolo\"=dword:00000000\n";
  folder_.Write("registry.reg", before);
  EXPECT_EQ(
      FailureOf(registry_.SetRegistryData(kMachine, kCompany, "Nombre del servidor",
                                          RegDataType::kString, "Ωmega")),
      "No se puede escribir el valor \"Nombre del servidor\" en la clave del registro "
      "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compañía España\": lleva caracteres que la "
      "codificación del archivo del registro " +
          file_ + " (Windows-1252) no admite.");
  // The key name, not a value, holds the character here, so the message speaks of creating the
  // key.
  EXPECT_EQ(
      FailureOf(registry_.SetRegistryData(kMachine, "\\SOFTWARE\\Microsip\\Conexiones\\Ωmega",
                                          "Protocolo", RegDataType::kInteger, 0)),
      "No se puede crear la clave del registro \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Ωmega\": "
      "lleva caracteres que la codificación del archivo del registro " +
          file_ + " (Windows-1252) no admite.");
  // Several values go in together or not at all.
  EXPECT_NE(FailureOf(registry_.SetRegistryValues(
                kMachine, kCompany,
                {{"Protocolo", RegDataType::kInteger, 2},
                 {"Nombre del servidor", RegDataType::kString, "Ωmega"}})),
            "");
  // The batch fails on its second value, yet the byte comparison shows that neither its first
  // value nor the earlier attempts reached the file.
  EXPECT_EQ(folder_.Read("registry.reg"), before);
}

TEST_F(RegistryFileTest, AUtf8FileWithAStrayByteIsRefusedNamingItsLineNotReadAsWindows1252) {
  // "Compañía" in UTF-8, and on line 4 one byte of Windows-1252 ("\xF1").
  folder_.Write("registry.reg",
                "Windows Registry Editor Version 5.00\n\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compañía]\n"
                "\"Directorio de datos\"=\"/srv/A\xF1o/\"\n");
  const Status readable = registry_.CheckReadable();
  EXPECT_EQ(readable.kind(), Status::Kind::kFailed);
  EXPECT_EQ(readable.message(), "No se puede leer el archivo del registro " + file_ +
                                    ": mezcla UTF-8 con otra codificación en la línea 4.");
  // Key operations carry the same reason as CheckReadable, in parentheses after the key's own
  // message.
  EXPECT_EQ(
      FailureOf(registry_.SubkeyNames(kMachine, kList)),
      "No se puede abrir la clave del registro \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\": "
      "no se puede leer el archivo " +
          file_ + " (mezcla UTF-8 con otra codificación en la línea 4).");
  // A file with no UTF-8 character beyond ASCII is a Windows-1252 one, as before.
  folder_.Write("registry.reg",
                "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Compa\xF1\xED"
                "a]\n");
  // With no UTF-8 sequence beyond ASCII, the bytes F1 and ED are read as Windows-1252 and come
  // back as ñ and í in UTF-8.
  EXPECT_EQ(ValueOf(registry_.SubkeyNames(kMachine, kList)), std::vector<std::string>{"Compañía"});
}

// Every unusable file is refused with its path and reason. The time bound makes sure none of them
// is read through: a FIFO with no writer must not block, and neither /dev/zero nor the oversized
// file may be read to its end.
TEST_F(RegistryFileTest, AFileThatIsNoRegistryFileIsRefusedAtOnceNamingItAndWhy) {
  const std::string fifo = folder_.PathOf("fifo.reg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  folder_.Write("grande.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n");
  // One byte over kRegistryFileMaxBytes. The growth is a sparse hole, so the size check has to
  // refuse the file by its size rather than by reading it.
  std::filesystem::resize_file(folder_.path() / "grande.reg",
                               kRegistryFileMaxBytes + 1);  // a hole, read never
  // The explicit length keeps the NUL and control bytes that mark the file as binary.
  folder_.Write("binario.reg", std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\0\0\x01\x02", 35));
  folder_.Write(
      "otro.reg",
      "# una lista de otra cosa\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n");
  // A UTF-16LE byte order mark followed by an odd number of bytes cannot split into two-byte
  // units.
  folder_.Write("utf16-roto.reg", std::string("\xFF\xFE[\0H\0K", 7));  // one byte short
  std::filesystem::create_directory(folder_.path() / "carpeta.reg");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder_.PathOf("falta.reg"), "no existe"},
      {fifo, "no es un archivo regular"},
      {"/dev/zero", "no es un archivo regular"},
      {folder_.PathOf("carpeta.reg"), "la ruta es una carpeta"},
      {folder_.PathOf("grande.reg"), "el archivo es demasiado grande"},
      {folder_.PathOf("binario.reg"), "no es un archivo de texto"},
      {folder_.PathOf("utf16-roto.reg"), "no es un archivo de texto"},
      {folder_.PathOf("otro.reg"), "no tiene el formato de un archivo del registro"},
  };
  for (const auto& c : cases) {
    const Registry registry(c.path);
    const auto started = std::chrono::steady_clock::now();
    const Status readable = registry.CheckReadable();
    EXPECT_EQ(readable.kind(), Status::Kind::kFailed) << c.path;
    EXPECT_EQ(readable.message(),
              "No se puede leer el archivo del registro " + c.path + ": " + c.reason + ".");
    // A missing file is skipped here because key reads on it report the key itself as missing, not
    // the file as unreadable.
    if (std::string(c.reason) != "no existe") {
      EXPECT_EQ(
          FailureOf(registry.SubkeyNames(kMachine, kList)),
          "No se puede abrir la clave del registro \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\": "
          "no se puede leer el archivo " +
              c.path + " (" + c.reason + ").");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.path;
  }
}

}  // namespace
}  // namespace tarv::registry
