#include "service/conexion_file.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tarv::service
