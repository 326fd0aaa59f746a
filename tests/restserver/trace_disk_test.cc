// Request trace files on the disk: created readable by owner and group only, and on a small file
// system that fills up (a tmpfs mounted for the test, with a bound on its space or on its files)
// leaving nothing half-written behind and room for the service's own status line.
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ini/local_file_system.h"
#include "restserver/call_database.h"
#include "restserver/trace_file.h"
#include "restserver/trace_folder.h"
#include "restserver/trace_writer.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest {
namespace {

namespace fs = std::filesystem;
using testing::FixedClock;
using testing::ScratchFolder;

// The umask of a usual service, for the length of a test.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(umask(mask)) {}
  ~Umask() { umask(previous_); }

 private:
  mode_t previous_;
};

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(TraceFileTest, TracesAreReadableByTheirOwnerAndGroupOnly) {
  Umask usual(022);
  ScratchFolder folder;
  FixedClock clock;
  TraceSlots slots;
  testing::TestPools pools;
  TraceFolder traces(folder.path());
  TraceWriter writer(folder.path(), slots, &traces);
  CallEnvironment environment{folder.path(), slots, clock, pools.company, pools.users, &writer};
  CallDatabase(environment)
      .GeneraLogs("NUEVO_CLIENTE", "<Cliente><RFC>XAXX010101000</RFC></Cliente>");
  writer.WaitSaved();
  EXPECT_EQ(ModeOf(folder.path() / "Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt"), 0640u);

  // A trace rewritten in the same millisecond keeps no wider mode it may have had, nor follows a
  // link.
  const fs::path again = folder.path() / "Log_metodo_M2Fecha_05_03_24_Hora_14_07_09_08.txt";
  folder.Write("elsewhere.txt", "keep");
  fs::create_symlink(folder.path() / "elsewhere.txt", again);
  EXPECT_EQ(SaveTraceFile(again, "x\n"), TraceFileResult::kFailed);
  EXPECT_EQ(folder.Read("elsewhere.txt"), "keep");
}

// A tmpfs of `bytes` and `files` mounted in a scratch folder for the test's length; the test is
// skipped where mounting is not allowed (not root).
class SmallFileSystem {
 public:
  SmallFileSystem(std::size_t bytes, std::size_t files) : path_(scratch_.path() / "disk") {
    fs::create_directory(path_);
    const std::string options =
        "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(files) + ",mode=755";
    if (mount("tarv-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              options.c_str()) == 0) {
      mounted_ = true;
    } else {
      reason_ = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const fs::path& path() const { return path_; }

 private:
  ScratchFolder scratch_;
  fs::path path_;
  bool mounted_ = false;
  std::string reason_;
};

// Fills `folder` until the file system refuses: with one file growing (no space left) or with
// empty files (no file left).
void Fill(const fs::path& folder, bool with_files) {
  if (with_files) {
    for (int i = 0;; ++i) {
      std::ofstream file(folder / ("relleno" + std::to_string(i)));
      if (!file) return;
    }
  }
  std::ofstream file(folder / "relleno", std::ios::binary);
  const std::string block(4096, 'r');
  while (file.write(block.data(), block.size()) && file.flush()) {
  }
}

TEST(TraceFileTest, ATraceThatFindsNoRoomLeavesNoFileBehind) {
  for (const bool no_file_left : {false, true}) {
    SCOPED_TRACE(no_file_left ? "no file left" : "no space left");
    SmallFileSystem disk(64 * 1024, 32);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.reason();
    Fill(disk.path(), no_file_left);
    const fs::path trace = disk.path() / "Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_08.txt";
    EXPECT_EQ(SaveTraceFile(trace, std::string(20000, 't')), TraceFileResult::kNoRoom);
    EXPECT_FALSE(fs::exists(trace));
  }
}

// The name of the `i`-th trace of the test, one millisecond after the one before.
std::string TraceName(int i) {
  return "Log_metodo_M1Fecha_05_03_24_Hora_14_" + std::to_string(10 + i / 60000 % 50) + "_" +
         std::to_string(10 + i / 1000 % 50) + "_" + std::to_string(100 + i % 1000) + ".txt";
}

TEST(TraceFolderTest, OnAFullFileSystemTracesMakeRoomAndTheStatusLineIsAlwaysWritten) {
  const struct {
    const char* name;
    std::size_t bytes;
    std::size_t files;
    std::size_t trace_bytes;
  } cases[] = {
      {"the space runs out", 256 * 1024, 1000, 6000},
      {"the files run out", 4 * 1024 * 1024, 48, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmallFileSystem disk(c.bytes, c.files);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.reason();
    TraceSlots slots;
    TraceFolder traces(disk.path(), TraceFolder::kDefaultLimit, TraceFolder::kDefaultCountLimit,
                       4096, TraceReserve{16 * 1024, 4});
    ini::LocalFileSystem files;
    const std::string status = (disk.path() / "log_conexion.txt").string();
    const std::vector<std::string> lines = {"NUEVO_CLIENTE: Fecha y hora de proceso: x",
                                            "Valor entrada: ", std::string(c.trace_bytes, 'c')};
    for (int i = 0; i < 300; ++i) {
      SaveTrace(disk.path(), {slots.Claim(), TraceName(i), lines}, slots, &traces);
      ASSERT_TRUE(
          files.WriteFileAtomically(status, "Conexion exitosa.\n", ini::FileAccess::kShared).ok())
          << i;
    }
    // Every trace left is whole, counted, and the newest is among them.
    int left = 0;
    for (const auto& entry : fs::directory_iterator(disk.path())) {
      if (!entry.path().filename().string().starts_with("Log_metodo_")) continue;
      ++left;
      EXPECT_EQ(entry.file_size(), TraceText(lines).size()) << entry.path();
    }
    EXPECT_GT(left, 0);
    EXPECT_EQ(traces.count(), static_cast<std::size_t>(left));
    EXPECT_TRUE(fs::exists(disk.path() / TraceName(299)));

    // Filled by something else, the disk takes no trace; a trace that finds no room removes the
    // oldest, and no empty file stays.
    Fill(disk.path(), c.files < 100);
    SaveTrace(disk.path(), {slots.Claim(), TraceName(300), lines}, slots, &traces);
    EXPECT_LT(traces.count(), static_cast<std::size_t>(left));
    EXPECT_TRUE(
        files.WriteFileAtomically(status, "Conexion exitosa.\n", ini::FileAccess::kShared).ok());
    for (const auto& entry : fs::directory_iterator(disk.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("Log_metodo_")) {
        EXPECT_GT(entry.file_size(), 0u) << name;
      }
    }
  }
}

}  // namespace
}  // namespace tarv::rest
