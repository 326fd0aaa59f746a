#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>

#include <system_error>

#include "platform/ini/memory_file_system.h"

namespace tarv::ini {
namespace {

constexpr char kPath[] = "/opt/tarv/Conexion.ini";

TEST(IniFileTest, MissingFileReadsDefaults) {
  MemoryFileSystem disk;
  const IniFile file(disk, kPath);
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(file.ReadString("CONEXION", "USUARIO"), "");
  EXPECT_EQ(file.ReadString("CONEXION", "USUARIO", "SYSDBA"), "SYSDBA");
  EXPECT_EQ(file.ReadInteger("CONEXION", "CONEXION", 0), 0);
}

TEST(IniFileTest, EveryReadSeesTheFileAsItIsNow) {
  MemoryFileSystem disk;
  const IniFile file(disk, kPath);
  disk.AddFile(kPath, "[CONEXION]\nLR=L\n");
  EXPECT_EQ(file.ReadString("conexion", "lr"), "L");
  disk.AddFile(kPath, "[CONEXION]\r\nLR=R\r\n");
  EXPECT_EQ(file.ReadString("conexion", "lr"), "R");
}

TEST(IniFileTest, WriteCreatesTheFileWithItsAccess) {
  MemoryFileSystem disk;
  IniFile file(disk, kPath, FileAccess::kOwnerOnly);
  file.WriteString("CONEXION", "PASSWD", "x");
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(disk.ReadFile(kPath), "[CONEXION]\nPASSWD=x\n");
  EXPECT_EQ(disk.AccessOf(kPath), FileAccess::kOwnerOnly);
}

TEST(IniFileTest, WriteRewritesInPlace) {
  MemoryFileSystem disk;
  disk.AddFile(kPath, "[CONEXION]\r\nusuario=viejo\r\nExtra=1\r\n[OTRA]\r\nk=v\r\n");
  IniFile file(disk, kPath);
  file.WriteString("CONEXION", "Usuario", "SYSDBA");
  file.WriteInteger("CONEXION", "CONEXION", 2);
  EXPECT_EQ(disk.ReadFile(kPath),
            "[CONEXION]\r\nusuario=SYSDBA\r\nExtra=1\r\nCONEXION=2\r\n[OTRA]\r\nk=v\r\n");
  EXPECT_EQ(disk.AccessOf(kPath), FileAccess::kShared);
  EXPECT_EQ(file.ReadInteger("conexion", "conexion", 0), 2);
}

TEST(IniFileTest, SeveralKeysGoOutInOneWrite) {
  MemoryFileSystem disk;
  IniFile file(disk, kPath);
  IniDocument document = file.Read();
  document.SetString("CONEXION", "Datos", "/srv/datos/");
  document.SetString("CONEXION", "Empresa", "AD2000.fdb");
  file.Write(document);
  EXPECT_EQ(disk.ReadFile(kPath), "[CONEXION]\nDatos=/srv/datos/\nEmpresa=AD2000.fdb\n");
}

TEST(IniFileTest, FailedWriteThrowsAndLeavesTheFile) {
  MemoryFileSystem disk;
  disk.AddFile(kPath, "[A]\nk=1\n");
  IniFile file(disk, kPath);
  disk.FailWrites(true);
  EXPECT_THROW(file.WriteString("A", "k", "2"), std::system_error);
  EXPECT_EQ(disk.ReadFile(kPath), "[A]\nk=1\n");
}

}  // namespace
}  // namespace tarv::ini
