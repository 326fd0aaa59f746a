/*
 * Checks ConfigQxFile, which keeps the last login as USUARIO and CONEXION in the [CONEXION]
 * section of ConfigQX.ini under a given folder. It uses an in-memory file system, so the file's
 * contents can be seeded and inspected. The first ReadOrCreate on a missing file writes the
 * defaults and returns nothing, and later reads return the stored values. Write rewrites the two
 * keys and keeps every other line. Failures name the path and carry the underlying error code.
 */
#include <gtest/gtest.h>

#include <system_error>

#include "configurator/connection/config_qx_file.h"
#include "platform/ini/memory_file_system.h"

namespace tarv::connection {
namespace {

constexpr const char* kPath = "/programa/ConfigQX.ini";

// What a read that must succeed gave.
std::optional<LastLogin> Read(ConfigQxFile& file) {
  const Result<std::optional<LastLogin>> read = file.ReadOrCreate();
  EXPECT_TRUE(read.ok()) << read.status().message();
  return read.value_or(std::nullopt);
}

TEST(ConfigQxFileTest, AMissingFileIsCreatedWithTheDefaults) {
  ini::MemoryFileSystem files;
  ConfigQxFile file(files, "/programa");
  // The call that creates the file reports no saved login; only the next read returns the defaults
  // it wrote.
  EXPECT_EQ(Read(file), std::nullopt);
  EXPECT_EQ(files.Contents(kPath), "[CONEXION]\nUSUARIO=SYSDBA\nCONEXION=0\n");
  EXPECT_EQ(Read(file), (LastLogin{"SYSDBA", 0}));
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
  // Section and key names match in any letter case. A missing key takes its default, an empty
  // USUARIO stays empty, and a CONEXION that is not a number reads as 0.
  for (const auto& c : cases) {
    ini::MemoryFileSystem files;
    files.AddFile(kPath, c.text);
    ConfigQxFile file(files, "/programa");
    EXPECT_EQ(Read(file), c.expected) << c.text;
  }
}

TEST(ConfigQxFileTest, WritingRewritesBothKeysAndKeepsTheRest) {
  ini::MemoryFileSystem files;
  files.AddFile(kPath, "; nota\r\n[CONEXION]\r\nUSUARIO=SYSDBA\r\nOTRA=1\r\n");
  ConfigQxFile file(files, "/programa");
  // USUARIO is changed where it stands and CONEXION is added at the end of the section. The
  // comment line, OTRA and the CRLF line ends are kept.
  EXPECT_TRUE(file.Write({"tarv_Ventas", 2}).ok());
  EXPECT_EQ(files.Contents(kPath),
            "; nota\r\n[CONEXION]\r\nUSUARIO=tarv_Ventas\r\nOTRA=1\r\nCONEXION=2\r\n");
}

TEST(ConfigQxFileTest, FailuresAreToldWithThePathAndTheReason) {
  ini::MemoryFileSystem files;
  files.FailWrites(true);
  ConfigQxFile file(files, "/programa");
  // The write and the read of the missing file both need to write, so both fail with the same
  // message and a permission_denied error code.
  for (const Status& failure : {file.Write({"SYSDBA", 0}), file.ReadOrCreate().status()}) {
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.message(),
              "No se puede usar el archivo /programa/ConfigQX.ini: permiso denegado.");
    ASSERT_NE(failure.detail<std::error_code>(), nullptr);
    EXPECT_EQ(*failure.detail<std::error_code>(), std::errc::permission_denied);
  }
  // A failed attempt leaves no file behind.
  EXPECT_FALSE(files.Exists(kPath));
}

}  // namespace
}  // namespace tarv::connection
