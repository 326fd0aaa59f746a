// The call frame without a database: request traces, and every method's reply when the
// connection file is missing, over real sockets on 127.0.0.1.
#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "restserver/data_module.h"
#include "restserver/metodo.h"
#include "restserver/rest_server.h"
#include "restserver/trace_folder.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest {
namespace {

namespace fs = std::filesystem;
using testing::FixedClock;
using testing::FreeLoopbackPort;
using testing::ScratchFolder;

std::set<std::string> TraceFiles(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("Log_metodo_")) names.insert(name);
  }
  return names;
}

TEST(GeneraLogsTest, WritesTheTraceThroughAFreeSlot) {
  ScratchFolder folder;
  FixedClock clock;
  TraceSlots slots;
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  EXPECT_EQ(slots.Claim(), 1);  // slot 1 is busy: the trace goes through slot 2
  TfrmDataModule dm(environment);
  dm.GeneraLogs("GET_PEDIDOS", "FECHA_INICIO: 01/01/2024");
  EXPECT_EQ(folder.Read("Log_metodo_M2Fecha_05_03_24_Hora_14_07_09_08.txt"),
            "GET_PEDIDOS: Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07_09_08\n"
            "Valor entrada: \nFECHA_INICIO: 01/01/2024\n");
  EXPECT_EQ(slots.Claim(), 2);  // released after writing
}

TEST(GeneraLogsTest, MillisecondsHaveAtLeastTwoDigits) {
  ScratchFolder folder;
  FixedClock clock;
  clock.now.millisecond = 123;
  TraceSlots slots;
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  TfrmDataModule(environment).GeneraLogs("VERSION", "");
  EXPECT_EQ(TraceFiles(folder.path()),
            (std::set<std::string>{"Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_123.txt"}));
}

TEST(GeneraLogsTest, AllSlotsHeldWritesNothing) {
  ScratchFolder folder;
  FixedClock clock;
  TraceSlots slots;
  for (int i = 0; i < TraceSlots::kCount; ++i) slots.Claim();
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  TfrmDataModule(environment).GeneraLogs("VERSION", "");
  EXPECT_TRUE(TraceFiles(folder.path()).empty());
}

TEST(GeneraLogsTest, ATraceHoldsTheFirst64KilobytesOfItsInput) {
  ScratchFolder folder;
  FixedClock clock;
  TraceSlots slots;
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  // "ñ" is two bytes: byte 65536 would fall inside one.
  std::string text = "a";
  for (int i = 0; i < 50000; ++i) text += "\xC3\xB1";
  TfrmDataModule(environment).GeneraLogs("NUEVO_PEDIDO", text);
  const std::string trace = folder.Read("Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt");
  const std::string head = "NUEVO_PEDIDO: Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07_09_08\nValor entrada: \n";
  ASSERT_TRUE(trace.starts_with(head));
  EXPECT_EQ(trace.substr(head.size()), text.substr(0, 65535) + "\n");
}

// The disk space of the traces in `folder`, in whole 4 KB blocks.
std::uintmax_t TraceSpace(const fs::path& folder) {
  std::uintmax_t space = 0;
  for (const std::string& name : TraceFiles(folder)) {
    std::error_code removed_meanwhile;
    const std::uintmax_t size = fs::file_size(folder / name, removed_meanwhile);
    if (!removed_meanwhile) space += (size + 4095) / 4096 * 4096;
  }
  return space;
}

TEST(TraceFolderTest, TracesStayUnderTheBoundOldestRemovedFirst) {
  ScratchFolder folder;
  // Traces left by an earlier run, oldest first (a block each), and files that are no traces.
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 5; ++i) {
    const std::string name = "Log_metodo_M1Fecha_01_01_24_Hora_00_00_0" + std::to_string(i) + "_00.txt";
    folder.Write(name, std::string(1000, 'v'));
    fs::last_write_time(folder.path() / name, now - std::chrono::hours(10 - i));
  }
  folder.Write("Log_Fecha_01_01_24_Hora_00_00.txt", std::string(50000, 's'));
  folder.Write("Conexion.ini", "[CONEXION]\n");

  TraceFolder traces(folder.path(), 20000);
  FixedClock clock;
  TraceSlots slots;
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users, &traces};
  clock.now.second = 30;
  TfrmDataModule(environment).GeneraLogs("VERSION", std::string(1500, 'n'));
  // Six blocks are above the bound: the call waits while the oldest go, until half of it is left.
  EXPECT_EQ(traces.total(), 2u * 4096);
  EXPECT_EQ(TraceFiles(folder.path()),
            (std::set<std::string>{"Log_metodo_M1Fecha_01_01_24_Hora_00_00_04_00.txt",
                                   "Log_metodo_M1Fecha_05_03_24_Hora_14_07_30_08.txt"}));
  EXPECT_TRUE(fs::exists(folder.path() / "Log_Fecha_01_01_24_Hora_00_00.txt"));
  EXPECT_TRUE(fs::exists(folder.path() / "Conexion.ini"));

  // A flood of calls keeps the folder within the bound, the newest trace always there.
  for (int i = 100; i < 300; ++i) {
    clock.now.millisecond = i;
    TfrmDataModule(environment).GeneraLogs("VERSION", std::string(700, 'n'));
    ASSERT_LE(TraceSpace(folder.path()), 20000u) << i;
    ASSERT_TRUE(fs::exists(folder.path() / ("Log_metodo_M1Fecha_05_03_24_Hora_14_07_30_" + std::to_string(i) + ".txt")));
  }
  // The count never falls behind the folder.
  EXPECT_GE(traces.total(), TraceSpace(folder.path()));
}

TEST(ConexionTest, MissingFileNamesItsPath) {
  ScratchFolder folder;
  FixedClock clock;
  TraceSlots slots;
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  TfrmDataModule dm(environment);
  std::string error;
  EXPECT_FALSE(dm.Conexion(error));
  EXPECT_EQ(error, "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " +
                       (folder.path() / "Conexion.ini").string() + "\\ BD:");
}

class NoConnectionFileTest : public ::testing::Test {
 protected:
  NoConnectionFileTest()
      : server_(RestHost::Options{folder_.path(), folder_.path() / "APITarvQorin", "127.0.0.1"},
                clock_) {
    folder_.Write("APITarvQorin", "program");
    folder_.Write("puerto.txt", std::to_string(FreeLoopbackPort()));
  }

  void SetUp() override { ASSERT_EQ(server_.Start(), RestHost::StartResult::kListening); }

  // A POST of `method` with as many text arguments as it takes, all "1".
  httplib::Result Call(const MetodoMethod& method) {
    std::string path = "/qorin/tarv/Metodo/" + method.url_name;
    for (size_t i = 0; i < method.params.size(); ++i) path += "/1";
    httplib::Client client("127.0.0.1", server_.port());
    return client.Post(path, "", "text/plain");
  }

  ScratchFolder folder_;
  FixedClock clock_;
  RestServer server_;
};

TEST_F(NoConnectionFileTest, EveryMethodRepliesWithTheMissingFile) {
  const std::string expected = "Error general: Verifique que exista el archivo Conexion.ini en la "
                               "siguiente ruta: " +
                               (folder_.path() / "Conexion.ini").string() + "\\ BD:";
  ASSERT_EQ(MetodoMethods().size(), 13u);
  for (const MetodoMethod& method : MetodoMethods()) {
    httplib::Result reply = Call(method);
    ASSERT_TRUE(reply) << method.url_name;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(reply->body, expected) << method.url_name;
  }
}

TEST_F(NoConnectionFileTest, CallWritesItsTraceAndStillAnswersWhenAllSlotsAreHeld) {
  const MetodoMethod& almacenes = MetodoMethods()[5];
  ASSERT_EQ(almacenes.url_name, "REST_GET_ALMACENES");
  ASSERT_TRUE(Call(almacenes));
  EXPECT_EQ(folder_.Read("Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt"),
            "GET_ALMACENES: Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07_09_08\n"
            "Valor entrada: \n\n");

  fs::remove(folder_.path() / "Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt");
  for (int i = 0; i < TraceSlots::kCount; ++i) server_.trace_slots().Claim();
  httplib::Result reply = Call(almacenes);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->body.starts_with("Error general: Verifique que exista el archivo Conexion.ini"));
  EXPECT_TRUE(TraceFiles(folder_.path()).empty());
}

}  // namespace
}  // namespace tarv::rest
