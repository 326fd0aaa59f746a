#include "service/status_file.h"

#include <gtest/gtest.h>

#include <system_error>

#include "platform/ini/memory_file_system.h"

namespace tarv::service {
namespace {

TEST(StatusFileTest, EachWriteReplacesTheFileWithOneLine) {
  ini::MemoryFileSystem files;
  StatusFile status(files, "/srv/tarv");
  EXPECT_EQ(status.path(), "/srv/tarv/log_conexion.txt");

  status.Write(StatusFile::Failure("No se puede hacer contacto con el servidor BD."));
  EXPECT_EQ(files.ReadFile(status.path()),
            "Error al conectar base de datos.\rError: No se puede hacer contacto con el servidor BD.\n");
  status.Write(StatusFile::Success());
  EXPECT_EQ(files.ReadFile(status.path()), "Conexion exitosa.\n");
}

TEST(StatusFileTest, UnwritableFolderThrows) {
  ini::MemoryFileSystem files;
  files.FailWrites(true);
  StatusFile status(files, "/srv/tarv");
  EXPECT_THROW(status.Write(StatusFile::Success()), std::system_error);
}

}  // namespace
}  // namespace tarv::service
