// Conexion.ini through its one reader: the keys, the encodings a file from Windows comes in, the
// one bound, and what a writer is refused.
#include "common/conexion_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "fixtures/testing/scratch_folder.h"
#include "platform/ini/local_file_system.h"
#include "platform/ini/memory_file_system.h"
#include "tests/platform/text/utf16_le_bytes.h"

namespace tarv::connection {
namespace {

using tarv::testing::Utf16LeBytes;

TEST(ConexionIniTest, DatabaseNameFromTheKeys) {
  struct Case {
    std::string text;
    std::string database;
    std::string servidor;
  };
  // Only LR=R prefixes the database with "Servidor:" and fills servidor. "r", "L" and "X" leave
  // both out, so the value is case-sensitive while key names are not. Datos is joined without
  // adding a separator, as "/datos" + "AD2000.fdb" shows.
  const Case cases[] = {
      {"[CONEXION]\nPASSWD=x\nUsuario=SYSDBA\nServidor=srv\nDatos=C:\\Microsip datos\\\nTipoConexion=TCP\n"
       "Empresa=AD2000.FDB\nLR=R\n",
       "srv:C:\\Microsip datos\\AD2000.FDB", "srv"},
      {"[CONEXION]\nServidor=srv\nDatos=/datos/\nEmpresa=AD2000.fdb\nLR=L\n", "/datos/AD2000.fdb",
       ""},
      {"[CONEXION]\nServidor=srv\nDatos=/datos/\nEmpresa=AD2000.fdb\nLR=r\n", "/datos/AD2000.fdb",
       ""},
      {"[CONEXION]\nServidor=srv\nDatos=/datos/\nEmpresa=AD2000.fdb\nLR=X\n", "/datos/AD2000.fdb",
       ""},
      {"[CONEXION]\nServidor=srv\nDatos=/datos\nEmpresa=AD2000.fdb\n",
       "/datos"
       "AD2000.fdb",
       ""},
      {"[conexion]\nservidor=127.0.0.1\ndAtOs=/d/\nEMPRESA=E.FDB\nlr=R\n", "127.0.0.1:/d/E.FDB",
       "127.0.0.1"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // ConexionKeys works on a parsed document, with no file involved.
    const ConexionIni ini = ConexionKeys(ini::IniDocument::Parse(c.text));
    EXPECT_EQ(CompanyDatabaseName(ini), c.database) << c.text;
    EXPECT_EQ(ini.servidor, c.servidor) << c.text;
  }
}

TEST(ConexionIniTest, UserAndPasswordWithAnyKeyCase) {
  const ConexionIni ini = ConexionKeys(
      ini::IniDocument::Parse("[Conexion]\r\npasswd=s3creto\r\nUSUARIO=sysdba\r\nlR=L\r\n"));
  EXPECT_EQ(ini.usuario, "sysdba");
  EXPECT_EQ(ini.passwd, "s3creto");
  EXPECT_EQ(ini.lr, "L");
}

// A file from Windows is read in the encoding it came in; a UTF-8 file with a stray byte is refused
// naming the line, never guessed.
TEST(ConexionIniTest, EachEncodingIsReadAndAMixedOneIsRefusedNamingTheLine) {
  const struct {
    const char* what;
    std::string bytes;
    std::string datos;  // "" when refused
    std::string reason;
  } cases[] = {
      {"UTF-8", "[CONEXION]\nDATOS=/srv/Compañía/\nEMPRESA=E.FDB\n", "/srv/Compañía/", ""},
      {"UTF-8 with its byte order mark", "\xEF\xBB\xBF[CONEXION]\r\nDATOS=/srv/Compañía/\r\n",
       "/srv/Compañía/", ""},
      {"UTF-16LE", Utf16LeBytes(u"[CONEXION]\r\nDATOS=/srv/Compañía/\r\nEMPRESA=E.FDB\r\n"),
       "/srv/Compañía/", ""},
      {"Windows-1252",
       "[CONEXION]\r\nDATOS=/srv/Compa\xF1\xED"
       "a/\r\n",
       "/srv/Compañía/", ""},
      {"UTF-8 with a stray byte", "[CONEXION]\nUSUARIO=Núñez\nDATOS=/srv/A\xF1o/\n", "",
       "mezcla UTF-8 con otra codificación en la línea 3"},
      {"UTF-16LE cut short", Utf16LeBytes(u"[CONEXION]").substr(0, 7), "",
       "no es un archivo de texto"},
  };
  for (const auto& c : cases) {
    // A fresh file system per case keeps one case's file from affecting another.
    ini::MemoryFileSystem files;
    files.AddFile("Conexion.ini", c.bytes);
    const Result<ConexionIni> read = ReadConexionIni(files, "Conexion.ini");
    if (c.reason.empty()) {
      ASSERT_TRUE(read.ok()) << c.what << ": " << read.status().message();
      EXPECT_EQ(read->datos, c.datos) << c.what;
    } else {
      EXPECT_FALSE(read.ok()) << c.what;
      EXPECT_EQ(read.status().message(), c.reason) << c.what;
    }
  }
}

// One bound for every reader and writer: a file of kConexionIniMaxBytes is read, one byte more is
// not.
TEST(ConexionIniTest, OneBoundForReadingAndWriting) {
  const std::string keys = "[CONEXION]\nLR=L\n";
  ini::MemoryFileSystem files;
  // "justo.ini" is exactly kConexionIniMaxBytes long and "grande.ini" one byte longer; the section
  // and key are followed by ";" filler.
  files.AddFile("justo.ini", keys + std::string(kConexionIniMaxBytes - keys.size(), ';'));
  files.AddFile("grande.ini", keys + std::string(kConexionIniMaxBytes - keys.size() + 1, ';'));
  EXPECT_TRUE(ReadConexionIni(files, "justo.ini").ok());
  const Result<ConexionIni> large = ReadConexionIni(files, "grande.ini");
  ASSERT_FALSE(large.ok());
  EXPECT_EQ(ProblemOf(large.status()), ConexionFileProblem::kTooLarge);
  EXPECT_EQ(large.status().message(), "el archivo mide más de 65536 bytes");

  Result<ConexionText> read = ReadConexionText(files, "justo.ini");
  ASSERT_TRUE(read.ok());
  // The file read at the bound grows past it once Empresa is added, so the writer refuses with the
  // same problem and the same message as the reader.
  ASSERT_TRUE(SetConexionKey(read.value(), "Empresa", "E.FDB").ok());
  const Result<std::string> bytes = EncodeConexionText(*read);
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(ProblemOf(bytes.status()), ConexionFileProblem::kTooLarge);
  EXPECT_EQ(bytes.status().message(), "el archivo mide más de 65536 bytes");
}

TEST(ConexionIniTest, AWriterKeepsTheFilesEncodingAndIsRefusedAValueItCannotHold) {
  ini::MemoryFileSystem files;
  files.AddFile("unicode.ini", Utf16LeBytes(u"[CONEXION]\r\nLR=L\r\n"));
  files.AddFile("ansi.ini",
                "[CONEXION]\r\nDatos=/srv/Compa\xF1\xED"
                "a/\r\n");

  Result<ConexionText> unicode = ReadConexionText(files, "unicode.ini");
  ASSERT_TRUE(unicode.ok());
  // A UTF-16LE file can hold any of these characters. The new key is appended after the existing
  // ones with CR LF, and the file stays UTF-16LE.
  ASSERT_TRUE(SetConexionKey(unicode.value(), "Datos", "/srv/数据/").ok());
  EXPECT_EQ(EncodeConexionText(*unicode).value_or(""),
            Utf16LeBytes(u"[CONEXION]\r\nLR=L\r\nDatos=/srv/数据/\r\n"));

  Result<ConexionText> ansi = ReadConexionText(files, "ansi.ini");
  ASSERT_TRUE(ansi.ok());
  // Windows-1252 cannot hold the characters, so the change is refused with the key's name, while
  // "Año.fdb" below fits and is written in that encoding.
  const Status refused = SetConexionKey(ansi.value(), "Datos", "/srv/数据/");
  EXPECT_EQ(ProblemOf(refused), ConexionFileProblem::kUnencodable);
  EXPECT_EQ(
      refused.message(),
      "el valor de Datos lleva caracteres que la codificación del archivo (Windows-1252) no admite");
  ASSERT_TRUE(SetConexionKey(ansi.value(), "Empresa", "Año.fdb").ok());
  EXPECT_EQ(EncodeConexionText(*ansi).value_or(""),
            "[CONEXION]\r\nDatos=/srv/Compa\xF1\xED"
            "a/\r\nEmpresa=A\xF1o.fdb\r\n");
}

TEST(ConexionIniTest, WhateverIsNoRegularFileIsRefusedWithoutWaiting) {
  fixture::ScratchFolder folder;
  const std::string fifo = folder.PathOf("Conexion.ini");
  // The scratch folder holds a FIFO under the expected name. The reader must return kNotRegular
  // rather than wait for a writer on the pipe.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Result<ConexionIni> read = ReadConexionIni(ini::LocalFileSystem(), fifo);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(ProblemOf(read.status()), ConexionFileProblem::kNotRegular);
  EXPECT_EQ(ProblemOf(ReadConexionIni(ini::LocalFileSystem(), folder.PathOf("falta.ini")).status()),
            ConexionFileProblem::kMissing);
}

// Every problem of the file with its reason, and the system's errors with the problem they are.
TEST(ConexionIniTest, EachProblemHasItsReason) {
  // The positional arguments supply the line number, key and encoding that the reasons quote; with
  // an empty key, the reason speaks of "el texto" instead.
  ConexionFileError mixed{ConexionFileProblem::kMixedEncoding, {}, 3, {}, ini::FileEncoding::kUtf8};
  ConexionFileError unencodable{
      ConexionFileProblem::kUnencodable, {}, 0, "Datos", ini::FileEncoding::kWindows1252};
  ConexionFileError unencodable_text{
      ConexionFileProblem::kUnencodable, {}, 0, "", ini::FileEncoding::kWindows1252};
  const struct {
    ConexionFileError error;
    std::string reason;
  } rows[] = {
      {{ConexionFileProblem::kMissing, {}, 0, {}, {}}, "no existe"},
      {{ConexionFileProblem::kNotRegular, {}, 0, {}, {}},
       "no es un archivo común, sino una carpeta, una tubería o un dispositivo"},
      {{ConexionFileProblem::kTooLarge, {}, 0, {}, {}}, "el archivo mide más de 65536 bytes"},
      {{ConexionFileProblem::kNotText, {}, 0, {}, {}}, "no es un archivo de texto"},
      {mixed, "mezcla UTF-8 con otra codificación en la línea 3"},
      {SystemFailure(std::make_error_code(std::errc::permission_denied)), "permiso denegado"},
      {SystemFailure(std::make_error_code(std::errc::operation_not_permitted)), "permiso denegado"},
      {SystemFailure(std::make_error_code(std::errc::no_space_on_device)),
       "no queda espacio en el disco"},
      {unencodable,
       "el valor de Datos lleva caracteres que la codificación del archivo (Windows-1252) no admite"},
      {unencodable_text,
       "el texto lleva caracteres que la codificación del archivo (Windows-1252) no admite"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ConexionFileReason(row.error), row.reason);
    // Every row must give the reason text, a kFailed Status carrying it, and a Status from which
    // ProblemOf recovers the original problem.
    const Status failure = ConexionFailure(row.error);
    EXPECT_EQ(failure.kind(), Status::Kind::kFailed) << row.reason;
    EXPECT_EQ(failure.message(), row.reason);
    EXPECT_EQ(ProblemOf(failure), row.error.problem) << row.reason;
  }
  // EACCES and EPERM both count as kNoAccess, while other system errors and a plain Status without
  // a file error fall under kSystemFailure.
  EXPECT_EQ(SystemFailure(std::make_error_code(std::errc::permission_denied)).problem,
            ConexionFileProblem::kNoAccess);
  EXPECT_EQ(SystemFailure(std::make_error_code(std::errc::operation_not_permitted)).problem,
            ConexionFileProblem::kNoAccess);
  EXPECT_EQ(SystemFailure(std::make_error_code(std::errc::no_space_on_device)).problem,
            ConexionFileProblem::kSystemFailure);
  EXPECT_EQ(ProblemOf(Status::Failed("otra")), ConexionFileProblem::kSystemFailure);
}

}  // namespace
}  // namespace tarv::connection
