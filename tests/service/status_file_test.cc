/*
 * Tests StatusFile, which writes the result of a connection attempt as the whole contents of
 * log_conexion.txt in the folder it is given, going through the file system object it holds. The
 * in-memory file system checks the exact text, and that each write replaces the earlier one. The
 * local file system checks the file's mode on disk. A failing file system checks the error message
 * and that no file is left behind. The failure text joins its two parts with a carriage return, so
 * the file still holds a single "\n"-ended line.
 */
#include "service/status_file.h"

#include <gtest/gtest.h>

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

  EXPECT_TRUE(
      status.Write(StatusFile::Failure("No se puede hacer contacto con el servidor BD.")).ok());
  EXPECT_EQ(
      files.Contents(status.path()),
      "Error al conectar base de datos.\rError: No se puede hacer contacto con el servidor BD.\n");
  EXPECT_TRUE(status.Write(StatusFile::Success()).ok());
  EXPECT_EQ(files.Contents(status.path()), "Conexion exitosa.\n");
}

// The line names the company database and its server: whatever the umask, and whatever mode a file
// of an earlier version had, it is for the service's user alone.
TEST(StatusFileTest, TheFileIsReadableByTheServicesUserAlone) {
  fixture::ScratchFolder folder;
  ini::LocalFileSystem files;
  StatusFile status(files, folder.path().string());
  // With umask 0 the mode of a new file is not narrowed by the process, so a 0600 result comes
  // from the write itself.
  const mode_t umask_before = umask(0);
  EXPECT_TRUE(status.Write(StatusFile::Success()).ok());
  // The old umask is restored before any assertion so that later tests in the process are not
  // affected.
  umask(umask_before);
  EXPECT_EQ(std::filesystem::status(status.path()).permissions(), std::filesystem::perms(0600));
  // Widening the mode stands for a file left by an earlier run; the next write must narrow it
  // again.
  std::filesystem::permissions(status.path(), std::filesystem::perms(0644));
  EXPECT_TRUE(status.Write(StatusFile::Success()).ok());
  EXPECT_EQ(std::filesystem::status(status.path()).permissions(), std::filesystem::perms(0600));
}

TEST(StatusFileTest, AnUnwritableFolderFailsNamingTheFileAndWhy) {
  ini::MemoryFileSystem files;
  // Every write to this file system fails from here on, as a folder without permission would.
  files.FailWrites(true);
  StatusFile status(files, "/srv/tarv");
  const Status written = status.Write(StatusFile::Success());
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.message(),
            "No se puede escribir el archivo /srv/tarv/log_conexion.txt: permiso denegado");
  // A failed write must not leave an empty or partial file.
  EXPECT_FALSE(files.Exists(status.path()));
}

}  // namespace
}  // namespace tarv::service
