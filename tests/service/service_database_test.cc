#include "service/database/service_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <tuple>

#include "platform/firebird/statement.h"
#include "platform/ini/local_file_system.h"
#include "tests/service/support/service_company.h"

namespace tarv::service {
namespace {

using testing::ServiceCompany;

auto Key(const fb::Timestamp& t) {
  return std::tuple(t.date.year, t.date.month, t.date.day, t.time.hour, t.time.minute,
                    t.time.second, t.time.fraction);
}

class ServiceDatabaseTest : public ::testing::Test {
 protected:
  void Connect() {
    const Status connected = database_.ConectarDB();
    ASSERT_TRUE(connected.ok()) << connected.message();
  }
  // CURRENT_CONNECTION or CURRENT_TRANSACTION, read in the read transaction.
  int64_t CurrentValue(const std::string& variable) {
    fb::Statement query(database_.read_transaction(),
                        "SELECT " + variable + " AS ID FROM RDB$DATABASE");
    query.Open();
    EXPECT_TRUE(query.Fetch());
    return query.GetInt("ID");
  }

  ServiceCompany service_;
  ini::LocalFileSystem files_;
  ServiceDatabase database_{files_, service_.program_folder().string()};
};

TEST_F(ServiceDatabaseTest, GetPreferReadsTheRowUntrimmedWithOrWithoutACycleTransaction) {
  service_.SetPrefer("UrlWebservice", " https://sorvel.example/ ");
  Connect();
  ASSERT_FALSE(database_.read_transaction().IsActive());
  EXPECT_EQ(database_.GetPrefer("UrlWebservice"), " https://sorvel.example/ ");
  EXPECT_EQ(database_.GetPrefer("NoExiste"), "");
  EXPECT_FALSE(database_.read_transaction().IsActive());

  database_.IniciarTrans();
  EXPECT_EQ(database_.GetPrefer("UrlWebservice"), " https://sorvel.example/ ");
  EXPECT_TRUE(database_.read_transaction().IsActive());
  database_.CerrarTrans();
  EXPECT_FALSE(database_.read_transaction().IsActive());
}

TEST_F(ServiceDatabaseTest, IniciarTransRestartsAnActiveReadTransaction) {
  Connect();
  database_.IniciarTrans();
  const int64_t first = CurrentValue("CURRENT_TRANSACTION");
  database_.IniciarTrans();
  EXPECT_TRUE(database_.read_transaction().IsActive());
  EXPECT_NE(CurrentValue("CURRENT_TRANSACTION"), first);
  database_.CerrarTrans();
  database_.CerrarTrans();  // nothing active: nothing to do
  EXPECT_FALSE(database_.read_transaction().IsActive());
}

TEST_F(ServiceDatabaseTest, RegistraLogWritesOneRowWithTheServersTime) {
  Connect();
  const fb::Timestamp before = service_.ServerTime();
  database_.RegistraLog("El cliente Año \"Ñandú\" se envió correctamente.\nsegunda línea");
  const fb::Timestamp after = service_.ServerTime();

  const auto rows = service_.LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].modulo, "Windows Service");
  EXPECT_EQ(rows[0].error, "El cliente Año \"Ñandú\" se envió correctamente.\nsegunda línea");
  // FECHA_SERVIDOR gives whole seconds: the row's time lies between the two readings.
  EXPECT_LE(Key(before), Key(rows[0].fecha_hora));
  EXPECT_LE(Key(rows[0].fecha_hora), Key(after));
  EXPECT_FALSE(database_.write_transaction().IsActive());
}

TEST_F(ServiceDatabaseTest, LogBatchHoldsItsRowsUntilCommittedWithTheServersTimeInOrder) {
  Connect();
  const fb::Timestamp before = service_.ServerTime();
  database_.BeginLogBatch();
  for (const char* row : {"uno", "dos", "tres"}) database_.RegistraLog(row);
  EXPECT_TRUE(service_.LogRows().empty());
  database_.CommitLogBatch();
  database_.RegistraLog("cuatro");
  database_.EndLogBatch();
  database_.RegistraLog("cinco");  // after the batch: committed at once
  fb::Timestamp after = service_.ServerTime();
  ++after.time
        .second;  // the readings are whole seconds; a row's time carries fractions on from one

  const auto rows = service_.LogRows();
  ASSERT_EQ(rows.size(), 5u);
  const char* const texts[] = {"uno", "dos", "tres", "cuatro", "cinco"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].error, texts[i]);
    EXPECT_LE(Key(before), Key(rows[i].fecha_hora)) << i;
    EXPECT_LE(Key(rows[i].fecha_hora), Key(after)) << i;
  }
  EXPECT_LE(Key(rows[0].fecha_hora), Key(rows[1].fecha_hora));
  EXPECT_LE(Key(rows[1].fecha_hora), Key(rows[2].fecha_hora));
}

// The server's clock is read to the whole second, carried forward within a batch of rows and read
// again after each commit: a row written later never carries an earlier time, also within one
// second, and outside a batch too.
TEST_F(ServiceDatabaseTest, ALaterRowNeverCarriesAnEarlierTime) {
  Connect();
  // Start just after the server's clock has turned a second, so that all the rows fall within one.
  const fb::Timestamp start = service_.ServerTime();
  while (Key(service_.ServerTime()) == Key(start))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  database_.BeginLogBatch();
  for (const char* row : {"uno", "dos", "tres"}) {
    database_.RegistraLog(row);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  database_.CommitLogBatch();
  database_.RegistraLog("cuatro");
  database_.EndLogBatch();
  database_.RegistraLog("cinco");
  database_.RegistraLog("seis");

  const auto rows = service_.LogRows();
  ASSERT_EQ(rows.size(), 6u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_LT(Key(rows[i - 1].fecha_hora), Key(rows[i].fecha_hora))
        << rows[i - 1].error << " / " << rows[i].error;
  }
}

// No row holds a secret given to KeepOutOfRows, wherever it stands in the text.
TEST_F(ServiceDatabaseTest, SecretsAreBlankedOutOfEveryRow) {
  Connect();
  database_.KeepOutOfRows("clave-vieja-01");
  database_.KeepOutOfRows("clave-nueva-02");
  database_.RegistraLog("Respuesta:401, clave invalida: clave-nueva-02 (antes clave-vieja-01)");
  const auto rows = service_.LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].error, "Respuesta:401, clave invalida:  (antes )");
}

TEST_F(ServiceDatabaseTest, RegistraLogNeverThrows) {
  EXPECT_NO_THROW(database_.RegistraLog("sin conexión"));
  Connect();
  database_.Desconectar();
  EXPECT_NO_THROW(database_.RegistraLog("desconectado"));
  EXPECT_TRUE(service_.LogRows().empty());
}

TEST_F(ServiceDatabaseTest, EveryConnectOpensANewConnection) {
  Connect();
  database_.IniciarTrans();
  const int64_t first = CurrentValue("CURRENT_CONNECTION");
  database_.Desconectar();
  EXPECT_FALSE(database_.IsConnected());
  Connect();
  database_.IniciarTrans();
  EXPECT_NE(CurrentValue("CURRENT_CONNECTION"), first);
  database_.CerrarTrans();
}

}  // namespace
}  // namespace tarv::service
