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
    ini::MemoryFileSystem files;
    files.AddFile("Conexion.ini", c.bytes);
    const ConexionIniRead read = ReadConexionIni(files, "Conexion.ini");
    if (c.reason.empty()) {
      ASSERT_TRUE(read.ini.has_value()) << c.what << ": " << ConexionFileReason(read.error);
      EXPECT_EQ(read.ini->datos, c.datos) << c.what;
    } else {
      EXPECT_FALSE(read.ini.has_value()) << c.what;
      EXPECT_EQ(ConexionFileReason(read.error), c.reason) << c.what;
    }
  }
}

// One bound for every reader and writer: a file of kConexionIniMaxBytes is read, one byte more is
// not.
TEST(ConexionIniTest, OneBoundForReadingAndWriting) {
  const std::string keys = "[CONEXION]\nLR=L\n";
  ini::MemoryFileSystem files;
  files.AddFile("justo.ini", keys + std::string(kConexionIniMaxBytes - keys.size(), ';'));
  files.AddFile("grande.ini", keys + std::string(kConexionIniMaxBytes - keys.size() + 1, ';'));
  EXPECT_TRUE(ReadConexionIni(files, "justo.ini").ini.has_value());
  const ConexionIniRead large = ReadConexionIni(files, "grande.ini");
  ASSERT_FALSE(large.ini.has_value());
  EXPECT_EQ(ConexionFileReason(large.error), "el archivo mide más de 65536 bytes");

  ConexionTextRead read = ReadConexionText(files, "justo.ini");
  ASSERT_TRUE(read.text.has_value());
  ConexionFileError error;
  ASSERT_TRUE(SetConexionKey(*read.text, "Empresa", "E.FDB", error));
  const ConexionBytes bytes = EncodeConexionText(*read.text);
  EXPECT_FALSE(bytes.bytes.has_value());
  EXPECT_EQ(ConexionFileReason(bytes.error), "el archivo mide más de 65536 bytes");
}

TEST(ConexionIniTest, AWriterKeepsTheFilesEncodingAndIsRefusedAValueItCannotHold) {
  ini::MemoryFileSystem files;
  files.AddFile("unicode.ini", Utf16LeBytes(u"[CONEXION]\r\nLR=L\r\n"));
  files.AddFile("ansi.ini",
                "[CONEXION]\r\nDatos=/srv/Compa\xF1\xED"
                "a/\r\n");

  ConexionTextRead unicode = ReadConexionText(files, "unicode.ini");
  ASSERT_TRUE(unicode.text.has_value());
  ConexionFileError error;
  ASSERT_TRUE(SetConexionKey(*unicode.text, "Datos", "/srv/数据/", error));
  EXPECT_EQ(EncodeConexionText(*unicode.text).bytes,
            Utf16LeBytes(u"[CONEXION]\r\nLR=L\r\nDatos=/srv/数据/\r\n"));

  ConexionTextRead ansi = ReadConexionText(files, "ansi.ini");
  ASSERT_TRUE(ansi.text.has_value());
  EXPECT_FALSE(SetConexionKey(*ansi.text, "Datos", "/srv/数据/", error));
  EXPECT_EQ(
      ConexionFileReason(error),
      "el valor de Datos lleva caracteres que la codificación del archivo (Windows-1252) no admite");
  ASSERT_TRUE(SetConexionKey(*ansi.text, "Empresa", "Año.fdb", error));
  EXPECT_EQ(EncodeConexionText(*ansi.text).bytes,
            "[CONEXION]\r\nDatos=/srv/Compa\xF1\xED"
            "a/\r\nEmpresa=A\xF1o.fdb\r\n");
}

TEST(ConexionIniTest, WhateverIsNoRegularFileIsRefusedWithoutWaiting) {
  fixture::ScratchFolder folder;
  const std::string fifo = folder.PathOf("Conexion.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const ConexionIniRead read = ReadConexionIni(ini::LocalFileSystem(), fifo);
  ASSERT_FALSE(read.ini.has_value());
  EXPECT_EQ(read.error.problem, ConexionFileProblem::kNotRegular);
  EXPECT_EQ(ReadConexionIni(ini::LocalFileSystem(), folder.PathOf("falta.ini")).error.problem,
            ConexionFileProblem::kMissing);
}

}  // namespace
}  // namespace tarv::connection
