// The call frame without a database: request traces, and every method's reply when the
// connection file is missing, over real sockets on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include "restserver/call_database.h"
#include "restserver/metodo.h"
#include "restserver/rest_server.h"
#include "restserver/trace_folder.h"
#include "restserver/trace_writer.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest {
namespace {

namespace fs = std::filesystem;
using testing::FixedClock;
using testing::FreeLoopbackPort;
using testing::ScratchFolder;

// Only names starting with Log_metodo_ count, so other files in the folder never enter the
// comparisons.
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
  // The trace slot number appears after "M" in the file name, so holding slot 1 makes the expected
  // name read M2.
  EXPECT_EQ(slots.Claim(), 1);  // slot 1 is busy: the trace goes through slot 2
  CallDatabase dm(environment);
  dm.GeneraLogs("GET_PEDIDOS", "FECHA_INICIO: 01/01/2024");
  EXPECT_EQ(folder.Read("Log_metodo_M2Fecha_05_03_24_Hora_14_07_09_08.txt"),
            "GET_PEDIDOS: Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07_09_08\n"
            "Valor entrada: \nFECHA_INICIO: 01/01/2024\n");
  // The test still holds slot 1, so getting 2 here shows the trace gave its slot back.
  EXPECT_EQ(slots.Claim(), 2);  // released after writing
}

TEST(GeneraLogsTest, MillisecondsHaveAtLeastTwoDigits) {
  ScratchFolder folder;
  FixedClock clock;
  // 123 appears in full as three digits, while the default value appears as "08" in the other
  // tests: at least two digits, never cut.
  clock.now.millisecond = 123;
  TraceSlots slots;
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  CallDatabase(environment).GeneraLogs("VERSION", "");
  EXPECT_EQ(TraceFiles(folder.path()),
            (std::set<std::string>{"Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_123.txt"}));
}

TEST(GeneraLogsTest, AllSlotsHeldWritesNothing) {
  ScratchFolder folder;
  FixedClock clock;
  TraceSlots slots;
  // Claiming all kCount slots leaves GeneraLogs no slot; it then writes no file and raises no
  // error.
  for (int i = 0; i < TraceSlots::kCount; ++i) slots.Claim();
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  CallDatabase(environment).GeneraLogs("VERSION", "");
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
  // The text is 1 + 50000 × 2 = 100001 bytes. Its first 65535 bytes are "a" and 32767 whole
  // two-byte characters; byte 65536 would be the first half of the next one, and the trace stops
  // before it.
  for (int i = 0; i < 50000; ++i) text += "\xC3\xB1";
  CallDatabase(environment).GeneraLogs("NUEVO_PEDIDO", text);
  const std::string trace = folder.Read("Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt");
  const std::string head =
      "NUEVO_PEDIDO: Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07_09_08\nValor entrada: \n";
  ASSERT_TRUE(trace.starts_with(head));
  EXPECT_EQ(trace.substr(head.size()), text.substr(0, 65535) + "\n");
}

// The disk space of the traces in `folder`, in whole 4 KB blocks.
std::uintmax_t TraceSpace(const fs::path& folder) {
  std::uintmax_t space = 0;
  for (const std::string& name : TraceFiles(folder)) {
    std::error_code removed_meanwhile;
    const std::uintmax_t size = fs::file_size(folder / name, removed_meanwhile);
    // Sizes round up to whole 4096-byte blocks: a 1000-byte trace counts as 4096. A file the
    // writer removed between listing and sizing counts as nothing.
    if (!removed_meanwhile) space += (size + 4095) / 4096 * 4096;
  }
  return space;
}

// Traces left by an earlier run in `folder`, oldest first, of `size` bytes each.
void EarlierTraces(const ScratchFolder& folder, int count, std::size_t size) {
  // Trace i is dated 1000 − i hours ago, so _100 is the oldest and _139 the newest of these
  // earlier traces.
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < count; ++i) {
    const std::string name =
        "Log_metodo_M1Fecha_01_01_24_Hora_00_00_" + std::to_string(100 + i) + ".txt";
    folder.Write(name, std::string(size, 'v'));
    fs::last_write_time(folder.path() / name, now - std::chrono::hours(1000 - i));
  }
}

// In each case one bound is 20 and the other is far out of reach: 20 blocks of space, or 20 files.
// The third case also reads the folder again every 5 names instead of all at once.
TEST(TraceFolderTest, EachTraceRemovesAFewOfTheOldestUntilTheFolderIsWithinItsBounds) {
  struct Case {
    const char* name;
    std::uintmax_t limit;
    std::size_t count_limit;
    std::size_t names_read;
  } cases[] = {
      {"by space", 20 * 4096, 1000, 4096},
      {"by count", 1u << 30, 20, 4096},
      {"by space, the folder read again every 5 names", 20 * 4096, 1000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    // 40 traces of one block each give 40 blocks and 40 files, twice either bound.
    EarlierTraces(folder, 40, 1000);  // twice the bound, a block each
    // These files have other names and must survive every removal.
    folder.Write("Log_Fecha_01_01_24_Hora_00_00.txt", std::string(50000, 's'));
    folder.Write("Conexion.ini", "[CONEXION]\n");

    TraceFolder traces(folder.path(), c.limit, c.count_limit, c.names_read);
    FixedClock clock;
    TraceSlots slots;
    testing::TestPools pools;
    // The writer reports each saved trace to the TraceFolder, which keeps the count and space and
    // removes the oldest.
    TraceWriter writer(folder.path(), slots, &traces);
    CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users, &writer};
    clock.now.second = 30;
    for (int i = 0; i < 2; ++i) {
      clock.now.millisecond = 100 + i;
      CallDatabase(environment).GeneraLogs("VERSION", std::string(700, 'n'));
      // Waiting for the save makes the folder's content settled before it is counted.
      writer.WaitSaved();
      // The first trace counts the folder, then each removes the oldest few, never a burst.
      EXPECT_EQ(TraceFiles(folder.path()).size(),
                40u - (i + 1) * (TraceFolder::kRemovalsPerTrace - 1))
          << i;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "Log_metodo_M1Fecha_01_01_24_Hora_00_00_100.txt"));
    EXPECT_TRUE(fs::exists(folder.path() / "Log_metodo_M1Fecha_01_01_24_Hora_00_00_139.txt"));
    // After 60 new traces, all 40 earlier ones are gone, and the newest 20 (milliseconds 140 to
    // 159) are what remain within the bound.
    for (int i = 2; i < 60; ++i) {
      clock.now.millisecond = 100 + i;
      CallDatabase(environment).GeneraLogs("VERSION", std::string(700, 'n'));
      writer.WaitSaved();
    }
    // Within the bounds now, the newest traces kept, and nothing but traces removed.
    EXPECT_EQ(TraceFiles(folder.path()).size(), 20u);
    EXPECT_EQ(traces.count(), 20u);
    // The folder's running total must equal the block-rounded size on disk, so its bookkeeping
    // does not drift from the real files.
    EXPECT_EQ(traces.total(), TraceSpace(folder.path()));
    EXPECT_TRUE(fs::exists(folder.path() / "Log_metodo_M1Fecha_05_03_24_Hora_14_07_30_159.txt"));
    EXPECT_TRUE(fs::exists(folder.path() / "Log_metodo_M1Fecha_05_03_24_Hora_14_07_30_140.txt"));
    EXPECT_TRUE(fs::exists(folder.path() / "Log_Fecha_01_01_24_Hora_00_00.txt"));
    EXPECT_TRUE(fs::exists(folder.path() / "Conexion.ini"));
  }
}

TEST(TraceWriterTest, TheSlotStaysHeldUntilTheTraceIsSaved) {
  ScratchFolder folder;
  TraceSlots slots;
  ASSERT_EQ(slots.Claim(), 1);
  {
    // With no TraceFolder, the writer only saves and frees slots; it does no counting or removal.
    TraceWriter writer(folder.path(), slots, nullptr);
    // Each line is written followed by a newline, so the empty third line gives the closing
    // "\n\n".
    writer.Hand({1,
                 "Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt",
                 {"VERSION: x", "Valor entrada: ", ""}});
    writer.WaitSaved();
    EXPECT_EQ(folder.Read("Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt"),
              "VERSION: x\nValor entrada: \n\n");
    // The writer releases the slot after saving; claiming 1 again proves it.
    EXPECT_EQ(slots.Claim(), 1);  // freed once saved
    // What is handed over before the writer ends is saved all the same.
    writer.Hand({1, "Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_09.txt", {"VERSION: y"}});
  }
  EXPECT_EQ(folder.Read("Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_09.txt"), "VERSION: y\n");
  EXPECT_EQ(slots.Claim(), 1);
}

TEST(ConexionTest, MissingFileNamesItsPath) {
  ScratchFolder folder;
  FixedClock clock;
  TraceSlots slots;
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  CallDatabase dm(environment);
  const Status connected = dm.Conexion();
  EXPECT_FALSE(connected.ok());
  // The message ends in a literal backslash followed by " BD:", with no reason in between when the
  // file is simply absent.
  EXPECT_EQ(connected.message(),
            "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " +
                (folder.path() / "Conexion.ini").string() + "\\ BD:");
}

// The REST server reads Conexion.ini through the one reader, with its one bound, and never waits on
// whatever stands in the file's place.
TEST(ConexionTest, AFileTheReaderRefusesNamesItsPathAndTheReason) {
  ScratchFolder folder;
  const std::string path = (folder.path() / "Conexion.ini").string();
  const std::string lead =
      "Verifique que exista el archivo Conexion.ini en la siguiente ruta: " + path + "\\";
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::string error;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, lead + " BD:"},
      {"beyond the bound",
       [&] { folder.Write("Conexion.ini", "[CONEXION]\nLR=L\n" + std::string(70000, ';')); },
       lead + " (el archivo mide más de 65536 bytes) BD:"},
      {"UTF-8 with a stray byte",
       [&] { folder.Write("Conexion.ini", "[CONEXION]\nDATOS=/srv/Año/\nEMPRESA=\xF1\n"); },
       lead + " (mezcla UTF-8 con otra codificación en la línea 3) BD:"},
  };
  FixedClock clock;
  TraceSlots slots;
  testing::TestPools pools;
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users};
  for (const auto& c : cases) {
    // Clears the previous case's FIFO or file so each case starts with nothing at that path.
    fs::remove_all(path);
    c.arrange();
    CallDatabase dm(environment);
    const Status connected = dm.Conexion();
    EXPECT_FALSE(connected.ok()) << c.what;
    EXPECT_EQ(connected.message(), c.error) << c.what;
  }
}

class NoConnectionFileTest : public ::testing::Test {
 protected:
  // folder_ and clock_ are declared before server_, so they exist when server_ is built. The
  // program file and puerto.txt are written here, before SetUp starts the server that reads them.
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
    // One "/1" per declared parameter, so each method receives the argument count it expects.
    for (size_t i = 0; i < method.params.size(); ++i) path += "/1";
    httplib::Client client("127.0.0.1", server_.port());
    return client.Post(path, "", "text/plain");
  }

  ScratchFolder folder_;
  FixedClock clock_;
  RestServer server_;
};

TEST_F(NoConnectionFileTest, EveryMethodRepliesWithTheMissingFile) {
  const std::string expected =
      "Error general: Verifique que exista el archivo Conexion.ini en la "
      "siguiente ruta: " +
      (folder_.path() / "Conexion.ini").string() + "\\ BD:";
  // The exact count guards the loop below: a method added or removed fails here instead of going
  // untested.
  ASSERT_EQ(MetodoMethods().size(), 13u);
  for (const MetodoMethod& method : MetodoMethods()) {
    httplib::Result reply = Call(method);
    ASSERT_TRUE(reply) << method.url_name;
    EXPECT_EQ(reply->status, 200);
    // Even the error reply carries this content type and status 200; the error shows only in the
    // body.
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(reply->body, expected) << method.url_name;
  }
}

TEST_F(NoConnectionFileTest, CallWritesItsTraceAndStillAnswersWhenAllSlotsAreHeld) {
  // The method list's order matters: index 5 is taken as almacenes, and the assert stops the test
  // if it is another.
  const MetodoMethod& almacenes = MetodoMethods()[5];
  ASSERT_EQ(almacenes.url_name, "REST_GET_ALMACENES");
  ASSERT_TRUE(Call(almacenes));
  server_.WaitTracesSaved();
  EXPECT_EQ(folder_.Read("Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt"),
            "GET_ALMACENES: Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07_09_08\n"
            "Valor entrada: \n\n");

  fs::remove(folder_.path() / "Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt");
  // Holding every slot on the server's own TraceSlots leaves the call no slot. It must still
  // answer, and it leaves no trace file.
  for (int i = 0; i < TraceSlots::kCount; ++i) server_.trace_slots().Claim();
  httplib::Result reply = Call(almacenes);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(
      reply->body.starts_with("Error general: Verifique que exista el archivo Conexion.ini"));
  server_.WaitTracesSaved();
  EXPECT_TRUE(TraceFiles(folder_.path()).empty());
}

}  // namespace
}  // namespace tarv::rest
