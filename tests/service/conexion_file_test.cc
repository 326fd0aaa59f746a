#include "service/conexion_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fixtures/testing/scratch_folder.h"
#include "platform/ini/local_file_system.h"

namespace tarv::service {
namespace {

TEST(ConexionFileTest, DatabaseNameFromTheKeys) {
  struct Case {
    std::string text;
    std::string database;
    std::string servidor;
  };
  const Case cases[] = {
      {"[CONEXION]\nPASSWD=x\nUsuario=SYSDBA\nServidor=srv\nDatos=C:\\Microsip datos\\\nTipoConexion=TCP\n"
       "Empresa=AD2000.FDB\nLR=R\n",
       "srv:C:\\Microsip datos\\AD2000.FDB", "srv"},
      {"[CONEXION]\nServidor=srv\nDatos=/datos/\nEmpresa=AD2000.fdb\nLR=L\n", "/datos/AD2000.fdb", ""},
      {"[CONEXION]\nServidor=srv\nDatos=/datos/\nEmpresa=AD2000.fdb\nLR=r\n", "/datos/AD2000.fdb", ""},
      {"[CONEXION]\nServidor=srv\nDatos=/datos/\nEmpresa=AD2000.fdb\nLR=X\n", "/datos/AD2000.fdb", ""},
      {"[CONEXION]\nServidor=srv\nDatos=/datos\nEmpresa=AD2000.fdb\n", "/datos" "AD2000.fdb", ""},
      {"[conexion]\nservidor=127.0.0.1\ndAtOs=/d/\nEMPRESA=E.FDB\nlr=R\n", "127.0.0.1:/d/E.FDB", "127.0.0.1"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const connection::ConexionIni ini = ReadConexionIni(ini::IniDocument::Parse(c.text));
    EXPECT_EQ(connection::CompanyDatabaseName(ini), c.database) << c.text;
    EXPECT_EQ(ini.servidor, c.servidor) << c.text;
  }
}

TEST(ConexionFileTest, UserAndPasswordWithAnyKeyCase) {
  const connection::ConexionIni ini = ReadConexionIni(
      ini::IniDocument::Parse("[Conexion]\r\npasswd=s3creto\r\nUSUARIO=sysdba\r\nlR=L\r\n"));
  EXPECT_EQ(ini.usuario, "sysdba");
  EXPECT_EQ(ini.passwd, "s3creto");
  EXPECT_EQ(ini.lr, "L");
}

// A disk on which every read fails with one system error.
class FailingDisk : public ini::LocalFileSystem {
 public:
  explicit FailingDisk(int error) : error_(error) {}
  ini::SmallFile ReadSmallFile(const std::string& path, std::size_t) const override {
    throw std::system_error(error_, std::generic_category(), "cannot read " + path);
  }

 private:
  int error_;
};

TEST(ConexionFileTest, ReadsTheKeysOfARegularFile) {
  fixture::ScratchFolder folder;
  folder.Write("Conexion.ini", "[CONEXION]\nLR=L\nDATOS=/d/\nEMPRESA=E.FDB\nUSUARIO=SYSDBA\nPASSWD=s3creto\n");
  const ConexionFile file = ReadConexionFile(ini::LocalFileSystem(), folder.PathOf("Conexion.ini"));
  ASSERT_TRUE(file.ini.has_value()) << file.error;
  EXPECT_EQ(file.error, "");
  EXPECT_EQ(connection::CompanyDatabaseName(*file.ini), "/d/E.FDB");
  EXPECT_EQ(file.ini->passwd, "s3creto");
}

// Whatever stands in place of the file gives the missing-file text with the reason, at once; the
// contents never reach the text.
TEST(ConexionFileTest, AnythingButASmallRegularFileSaysWhy) {
  fixture::ScratchFolder folder;
  const std::string path = folder.PathOf("Conexion.ini");
  const std::string lead = "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " + path;
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  struct Case {
    std::string what;
    std::function<void()> arrange;
    int read_error;  // 0: the real disk
    std::string expected;
  };
  const Case cases[] = {
      {"missing", [] {}, 0, lead},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 0,
       lead + " (no es un archivo común, sino una carpeta, una tubería o un dispositivo)"},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }, 0,
       lead + " (no es un archivo común, sino una carpeta, una tubería o un dispositivo)"},
      {"a folder", [&] { std::filesystem::create_directory(path); }, 0,
       lead + " (no es un archivo común, sino una carpeta, una tubería o un dispositivo)"},
      {"too large", [&] { folder.Write("Conexion.ini", "[CONEXION]\nPASSWD=s3creto\n" + std::string(70000, ';')); },
       0, lead + " (el archivo mide más de 65536 bytes)"},
      {"not readable by the service's user", [] {}, EACCES,
       std::string("El usuario del servicio, ") + me->pw_name +
           ", no puede leer el archivo Conexion.ini en la siguiente ruta: " + path +
           ". Ejecute de nuevo instalar.sh para que el archivo pase a ese usuario."},
      {"a disk error", [] {}, EIO, lead + " (error de entrada o salida del disco)"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(path);
    c.arrange();
    const ConexionFile file = c.read_error == 0 ? ReadConexionFile(ini::LocalFileSystem(), path)
                                                : ReadConexionFile(FailingDisk(c.read_error), path);
    EXPECT_FALSE(file.ini.has_value()) << c.what;
    EXPECT_EQ(file.error, c.expected) << c.what;
    EXPECT_EQ(file.error.find("s3creto"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace tarv::service
