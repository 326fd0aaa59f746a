#include "service/status_file.h"

#include <gtest/gtest.h>

#include <system_error>

#include <sys/stat.h>

#include <filesystem>

#include "fixtures/testing/scratch_folder.h"
#include "platform/ini/local_file_system.h"
#include "platform/ini/memory_file_system.h"

namespace tarv::service {
namespace {

TEST(StatusFileTest, EachWriteReplacesTheFileWithOneLine) {
  ini::MemoryFileSystem files;
  StatusFile status(files, "/srv/tarv");
  EXPECT_EQ(status.path(), "/srv/tarv/log_conexion.txt");

  status.Write(StatusFile::Failure("No se puede hacer contacto con el servidor BD."));
  EXPECT_EQ(
      files.ReadFile(status.path()),
      "Error al conectar base de datos.\rError: No se puede hacer contacto con el servidor BD.\n");
  status.Write(StatusFile::Success());
  EXPECT_EQ(files.ReadFile(status.path()), "Conexion exitosa.\n");
}

// The line names the company database and its server: whatever the umask, and whatever mode a file
// of an earlier version had, it is for the service's user alone.
TEST(StatusFileTest, TheFileIsReadableByTheServicesUserAlone) {
  fixture::ScratchFolder folder;
  ini::LocalFileSystem files;
  StatusFile status(files, folder.path().string());
  const mode_t umask_before = umask(0);
  status.Write(StatusFile::Success());
  umask(umask_before);
  EXPECT_EQ(std::filesystem::status(status.path()).permissions(), std::filesystem::perms(0600));
  std::filesystem::permissions(status.path(), std::filesystem::perms(0644));
  status.Write(StatusFile::Success());
  EXPECT_EQ(std::filesystem::status(status.path()).permissions(), std::filesystem::perms(0600));
}

TEST(StatusFileTest, UnwritableFolderThrows) {
  ini::MemoryFileSystem files;
  files.FailWrites(true);
  StatusFile status(files, "/srv/tarv");
  EXPECT_THROW(status.Write(StatusFile::Success()), std::system_error);
}

}  // namespace
}  // namespace tarv::service
