/*
 * Tests ReadConexionFile against a real scratch folder and against a disk whose reads fail with a
 * chosen errno. The first test reads a well-formed file and checks the joined database name and
 * the password. The second walks through each way the path can fail to be a small, readable
 * regular file. It checks the Spanish message, the failure kind, and that the password value never
 * appears in the message.
 */
#include "service/database/conexion_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include "fixtures/testing/scratch_folder.h"
#include "platform/ini/failure_reason.h"
#include "platform/ini/local_file_system.h"

namespace tarv::service {
namespace {

// A disk on which every read fails with one system error.
class FailingDisk : public ini::LocalFileSystem {
 public:
  explicit FailingDisk(int error) : error_(error) {}
  // Ignores the path and the size limit. Every call returns a FileFailure built from the stored
  // errno in the generic category, which is how the EACCES and EIO cases arise without touching
  // real file permissions.
  Result<ini::SmallFile> ReadSmallFile(const std::string&, std::size_t) const override {
    return ini::FileFailure(std::error_code(error_, std::generic_category()));
  }

 private:
  int error_;
};

TEST(ConexionFileTest, ReadsTheKeysOfARegularFile) {
  fixture::ScratchFolder folder;
  folder.Write("Conexion.ini",
               "[CONEXION]\nLR=L\nDATOS=/d/\nEMPRESA=E.FDB\nUSUARIO=SYSDBA\nPASSWD=s3creto\n");
  const Result<connection::ConexionIni> file =
      ReadConexionFile(ini::LocalFileSystem(), folder.PathOf("Conexion.ini"));
  ASSERT_TRUE(file.ok()) << file.status().message();
  // DATOS and EMPRESA are joined as written: "/d/" followed by "E.FDB" gives "/d/E.FDB".
  EXPECT_EQ(connection::CompanyDatabaseName(*file), "/d/E.FDB");
  EXPECT_EQ(file->passwd, "s3creto");
}

// Whatever stands in place of the file gives the missing-file text with the reason, at once; the
// contents never reach the text.
TEST(ConexionFileTest, AnythingButASmallRegularFileSaysWhy) {
  fixture::ScratchFolder folder;
  const std::string path = folder.PathOf("Conexion.ini");
  const std::string lead =
      "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " + path;
  // The permission message names the effective user, so the case table needs that name. ASSERT_NE
  // stops the test if the lookup returns null.
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  struct Case {
    std::string what;
    std::function<void()> arrange;
    int read_error;  // 0: the real disk
    std::string expected;
  };
  // A case with read_error 0 arranges the path on the real disk. Any other case leaves the path
  // missing and lets FailingDisk supply that errno.
  const Case cases[] = {
      {"missing", [] {}, 0, lead},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 0,
       lead + " (no es un archivo común, sino una carpeta, una tubería o un dispositivo)"},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }, 0,
       lead + " (no es un archivo común, sino una carpeta, una tubería o un dispositivo)"},
      {"a folder", [&] { std::filesystem::create_directory(path); }, 0,
       lead + " (no es un archivo común, sino una carpeta, una tubería o un dispositivo)"},
      {"too large",
       [&] {
         // 70000 filler bytes push the file past the 65536-byte limit, while the password sits at
         // its start. The message must report the size without quoting the contents.
         folder.Write("Conexion.ini", "[CONEXION]\nPASSWD=s3creto\n" + std::string(70000, ';'));
       },
       0, lead + " (el archivo mide más de 65536 bytes)"},
      {"UTF-8 with a stray byte",
       [&] {
         folder.Write("Conexion.ini",
                      "[CONEXION]\nPASSWD=s3creto\nDATOS=/srv/Año/\nEMPRESA=\xF1.fdb\n");
       },
       0, lead + " (mezcla UTF-8 con otra codificación en la línea 4)"},
      {"not readable by the service's user", [] {}, EACCES,
       std::string("El usuario del servicio, ") + me->pw_name +
           ", no puede leer el archivo Conexion.ini en la siguiente ruta: " + path +
           ". Ejecute de nuevo instalar.sh para que ese usuario pueda leerlo."},
      {"a disk error", [] {}, EIO, lead + " (error de entrada o salida del disco)"},
  };
  for (const Case& c : cases) {
    // Clears whatever the previous case left, whether a file, FIFO, link or folder, so every case
    // starts from a missing path.
    std::filesystem::remove_all(path);
    c.arrange();
    const Result<connection::ConexionIni> file =
        c.read_error == 0 ? ReadConexionFile(ini::LocalFileSystem(), path)
                          : ReadConexionFile(FailingDisk(c.read_error), path);
    ASSERT_FALSE(file.ok()) << c.what;
    EXPECT_EQ(file.status().kind(), Status::Kind::kFailed) << c.what;
    EXPECT_EQ(file.status().message(), c.expected) << c.what;
    // The too-large and stray-byte cases write the password into the file, so every message is
    // checked for it.
    EXPECT_EQ(file.status().message().find("s3creto"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace tarv::service
