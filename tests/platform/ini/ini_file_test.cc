/*
 * Tests IniFile, which ties IniDocument to one path on a file system, here the in-memory
 * MemoryFileSystem. Each read parses the file as it is at that moment, and a missing file reads as
 * an empty document. Each write puts the whole document out at once, creating the file with the
 * access given at construction. A failed write returns the system's reason and error code, and the
 * file keeps its old contents.
 */
#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>

#include <system_error>

#include "platform/ini/memory_file_system.h"

namespace tarv::ini {
namespace {

constexpr char kPath[] = "/opt/tarv/Conexion.ini";

// The text of a read that must succeed.
std::string Read(const Result<std::string>& read) {
  EXPECT_TRUE(read.ok()) << read.status().message();
  // After a failed read, value_or gives empty text, so the EXPECT above reports the failure and
  // the caller's comparison fails as well.
  return read.value_or("");
}

TEST(IniFileTest, MissingFileReadsDefaults) {
  MemoryFileSystem disk;
  const IniFile file(disk, kPath);
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(Read(file.ReadString("CONEXION", "USUARIO")), "");
  EXPECT_EQ(Read(file.ReadString("CONEXION", "USUARIO", "SYSDBA")), "SYSDBA");
  const Result<IniDocument> document = file.Read();
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(document->GetInteger("CONEXION", "CONEXION", 0), 0);
}

// Nothing is cached: replacing the file between two reads changes the result, and CRLF line ends
// read the same as LF.
TEST(IniFileTest, EveryReadSeesTheFileAsItIsNow) {
  MemoryFileSystem disk;
  const IniFile file(disk, kPath);
  disk.AddFile(kPath, "[CONEXION]\nLR=L\n");
  EXPECT_EQ(Read(file.ReadString("conexion", "lr")), "L");
  disk.AddFile(kPath, "[CONEXION]\r\nLR=R\r\n");
  EXPECT_EQ(Read(file.ReadString("conexion", "lr")), "R");
}

TEST(IniFileTest, WriteCreatesTheFileWithItsAccess) {
  MemoryFileSystem disk;
  IniFile file(disk, kPath, FileAccess::kOwnerOnly);
  EXPECT_TRUE(file.WriteString("CONEXION", "PASSWD", "x").ok());
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(disk.Contents(kPath), "[CONEXION]\nPASSWD=x\n");
  EXPECT_EQ(disk.AccessOf(kPath), FileAccess::kOwnerOnly);
}

// The existing spelling "usuario" stays, and the new key goes at the end of CONEXION, before
// [OTRA], with CRLF. With no access given, the file ends up kShared.
TEST(IniFileTest, WriteRewritesInPlace) {
  MemoryFileSystem disk;
  disk.AddFile(kPath, "[CONEXION]\r\nusuario=viejo\r\nExtra=1\r\n[OTRA]\r\nk=v\r\n");
  IniFile file(disk, kPath);
  EXPECT_TRUE(file.WriteString("CONEXION", "Usuario", "SYSDBA").ok());
  EXPECT_TRUE(file.WriteString("CONEXION", "CONEXION", "2").ok());
  EXPECT_EQ(disk.Contents(kPath),
            "[CONEXION]\r\nusuario=SYSDBA\r\nExtra=1\r\nCONEXION=2\r\n[OTRA]\r\nk=v\r\n");
  EXPECT_EQ(disk.AccessOf(kPath), FileAccess::kShared);
}

TEST(IniFileTest, SeveralKeysGoOutInOneWrite) {
  MemoryFileSystem disk;
  IniFile file(disk, kPath);
  Result<IniDocument> document = file.Read();
  ASSERT_TRUE(document.ok());
  document.value().SetString("CONEXION", "Datos", "/srv/datos/");
  document.value().SetString("CONEXION", "Empresa", "AD2000.fdb");
  EXPECT_TRUE(file.Write(*document).ok());
  EXPECT_EQ(disk.Contents(kPath), "[CONEXION]\nDatos=/srv/datos/\nEmpresa=AD2000.fdb\n");
}

TEST(IniFileTest, FailedWriteGivesTheSystemsReasonAndLeavesTheFile) {
  MemoryFileSystem disk;
  disk.AddFile(kPath, "[A]\nk=1\n");
  IniFile file(disk, kPath);
  disk.FailWrites(true);
  const Status written = file.WriteString("A", "k", "2");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.message(), "permiso denegado");
  ASSERT_NE(written.detail<std::error_code>(), nullptr);
  EXPECT_EQ(*written.detail<std::error_code>(), std::errc::permission_denied);
  // The failed write left the old contents in place.
  EXPECT_EQ(disk.Contents(kPath), "[A]\nk=1\n");
}

}  // namespace
}  // namespace tarv::ini
