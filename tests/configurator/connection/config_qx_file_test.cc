#include <gtest/gtest.h>

#include <system_error>

#include "configurator/connection/config_qx_file.h"
#include "platform/ini/memory_file_system.h"

namespace tarv::connection {
namespace {

constexpr const char* kPath = "/programa/ConfigQX.ini";

TEST(ConfigQxFileTest, AMissingFileIsCreatedWithTheDefaults) {
  ini::MemoryFileSystem files;
  ConfigQxFile file(files, "/programa");
  EXPECT_EQ(file.ReadOrCreate(), std::nullopt);
  EXPECT_EQ(files.ReadFile(kPath), "[CONEXION]\nUSUARIO=SYSDBA\nCONEXION=0\n");
  EXPECT_EQ(file.ReadOrCreate(), (LastLogin{"SYSDBA", 0}));
}

TEST(ConfigQxFileTest, KeysReadWithoutRegardToCaseAndDefaultWhenMissing) {
  const struct {
    const char* text;
    LastLogin expected;
  } cases[] = {
      {"[conexion]\nusuario=tarv_Admin\nconexion=3\n", {"tarv_Admin", 3}},
      {"[CONEXION]\nCONEXION=2\n", {"SYSDBA", 2}},
      {"[CONEXION]\nUSUARIO=\nCONEXION=x\n", {"", 0}},
      {"[OTRA]\nUSUARIO=x\n", {"SYSDBA", 0}},
  };
  for (const auto& c : cases) {
    ini::MemoryFileSystem files;
    files.AddFile(kPath, c.text);
    EXPECT_EQ(ConfigQxFile(files, "/programa").ReadOrCreate(), c.expected) << c.text;
  }
}

TEST(ConfigQxFileTest, WritingRewritesBothKeysAndKeepsTheRest) {
  ini::MemoryFileSystem files;
  files.AddFile(kPath, "; nota\r\n[CONEXION]\r\nUSUARIO=SYSDBA\r\nOTRA=1\r\n");
  ConfigQxFile file(files, "/programa");
  file.Write({"tarv_Ventas", 2});
  EXPECT_EQ(files.ReadFile(kPath),
            "; nota\r\n[CONEXION]\r\nUSUARIO=tarv_Ventas\r\nOTRA=1\r\nCONEXION=2\r\n");
}

TEST(ConfigQxFileTest, FailuresAreToldWithThePathAndTheReason) {
  ini::MemoryFileSystem files;
  files.FailWrites(true);
  ConfigQxFile file(files, "/programa");
  try {
    file.Write({"SYSDBA", 0});
    FAIL() << "the write should fail";
  } catch (const std::system_error& failure) {
    EXPECT_EQ(file.FailureMessage(failure),
              "No se puede usar el archivo /programa/ConfigQX.ini: permiso denegado.");
  }
}

}  // namespace
}  // namespace tarv::connection
