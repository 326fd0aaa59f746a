/*
 * Tests LocalFileSystem against a real temporary folder. A read gives no contents for a missing
 * file and refuses folders, FIFOs and devices; a reader made with a size bound also refuses larger
 * files. WriteFileAtomically leaves no temporary file, keeps an existing shared file's mode and
 * makes owner-only files mode 0600. ReadSmallFile sorts a path into read, too large, not regular
 * or missing. Failures carry the system's error_code as detail and FailureReason's words as
 * message.
 */
#include "platform/ini/local_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ini/failure_reason.h"

namespace tarv::ini {
namespace {

namespace fs = std::filesystem;

// A fresh folder for each test, removed afterwards; the umask is fixed so that modes are known.
class LocalFileSystemTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X's of the pattern in place to create a new folder of its own, so the
  // pattern must be a writable buffer.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarv-ini-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // A umask of 022 makes a new shared file come out as 0644, whatever the caller's umask is; the
    // old umask is restored in TearDown.
    old_umask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(old_umask_);
    fs::remove_all(folder_);
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 07777 drops the file type bits, so the result compares directly with modes such
    // as 0644.
    return info.st_mode & 07777;
  }

  static void Put(const std::string& path, const std::string& contents, mode_t mode) {
    // The temporary stream is closed at the end of the statement, so the contents are on disk
    // before chmod sets the mode regardless of the umask.
    std::ofstream(path, std::ios::binary) << contents;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  // Names of the files in the folder: a write must leave no temporary file behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // What a read that must succeed found.
  std::optional<std::string> Read(const std::string& path) const {
    const Result<std::optional<std::string>> read = disk_.ReadFile(path);
    EXPECT_TRUE(read.ok()) << path << ": " << read.status().message();
    return read.value_or(std::nullopt);
  }

  // The system's error of a failure, as its detail carries it.
  static std::error_code CodeOf(const Status& failure) {
    EXPECT_NE(failure.detail<std::error_code>(), nullptr) << failure.message();
    // When there is no detail, an empty error_code is returned so the test can go on after the
    // EXPECT above records the failure.
    return failure.detail<std::error_code>() ? *failure.detail<std::error_code>()
                                             : std::error_code();
  }

  LocalFileSystem disk_;
  fs::path folder_;
  mode_t old_umask_ = 0;
};

// A missing folder in the path also reads as no contents rather than as a failure.
TEST_F(LocalFileSystemTest, MissingFileReadsAsNone) {
  EXPECT_FALSE(disk_.Exists(PathOf("Conexion.ini")));
  EXPECT_EQ(Read(PathOf("Conexion.ini")), std::nullopt);
  EXPECT_EQ(Read(PathOf("no-folder/Conexion.ini")), std::nullopt);
}

TEST_F(LocalFileSystemTest, FolderIsNoFileAndCannotBeRead) {
  fs::create_directory(PathOf("sub"));
  // Exists is true only for files: a folder counts as absent, yet reading it fails with
  // is_a_directory.
  EXPECT_FALSE(disk_.Exists(PathOf("sub")));
  const Result<std::optional<std::string>> read = disk_.ReadFile(PathOf("sub"));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(CodeOf(read.status()), std::errc::is_a_directory);
  EXPECT_EQ(read.status().message(), "la ruta es una carpeta");
}

// A file one byte over kSettingsFileMaxBytes is refused by the bounded reader, a file exactly at
// the bound is read, and disk_, which has no bound, reads the larger one. The FIFO has no writer
// and /dev/zero never ends, so the one-second limit below shows that both are told apart without
// waiting on them or reading them through.
TEST_F(LocalFileSystemTest, OnlyRegularFilesAreReadAndASettingsReaderOnlySmallOnes) {
  ASSERT_EQ(::mkfifo(PathOf("fifo.ini").c_str(), 0600), 0);
  const std::string big(kSettingsFileMaxBytes + 1, ';');
  Put(PathOf("grande.ini"), big, 0644);
  Put(PathOf("justo.ini"), std::string(kSettingsFileMaxBytes, ';'), 0644);
  const LocalFileSystem settings(kSettingsFileMaxBytes);
  const struct {
    const char* what;
    const LocalFileSystem& reader;
    std::string path;
    const char* reason;  // empty: read whole
  } cases[] = {
      {"FIFO", disk_, PathOf("fifo.ini"), "no es un archivo regular"},
      {"device", disk_, "/dev/zero", "no es un archivo regular"},
      {"FIFO, settings", settings, PathOf("fifo.ini"), "no es un archivo regular"},
      {"device, settings", settings, "/dev/zero", "no es un archivo regular"},
      {"too large, settings", settings, PathOf("grande.ini"), "el archivo es demasiado grande"},
      {"at the bound, settings", settings, PathOf("justo.ini"), ""},
      {"large, no bound", disk_, PathOf("grande.ini"), ""},
  };
  for (const auto& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const Result<std::optional<std::string>> read = c.reader.ReadFile(c.path);
    if (read.ok()) {
      EXPECT_EQ(std::string(c.reason), "") << c.what << ": read";
      EXPECT_TRUE(read->has_value()) << c.what;
    } else {
      EXPECT_EQ(read.status().message(), c.reason) << c.what;
      EXPECT_EQ(FailureReason(CodeOf(read.status())), c.reason) << c.what;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.what;
  }
}

// The mode of a new shared file follows the umask set in SetUp, and the folder holds only the file
// itself afterwards.
TEST_F(LocalFileSystemTest, NewSharedFileFollowsTheUmask) {
  const std::string path = PathOf("ConfigQX.ini");
  EXPECT_TRUE(
      disk_.WriteFileAtomically(path, "[CONEXION]\nUSUARIO=SYSDBA\n", FileAccess::kShared).ok());
  EXPECT_TRUE(disk_.Exists(path));
  EXPECT_EQ(Read(path), "[CONEXION]\nUSUARIO=SYSDBA\n");
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(Names(), std::vector<std::string>{"ConfigQX.ini"});
}

// Replacing the file keeps its 0640 mode instead of the 0644 a new file would get.
TEST_F(LocalFileSystemTest, ReplacedSharedFileKeepsItsMode) {
  const std::string path = PathOf("ConfigQX.ini");
  Put(path, "old", 0640);
  EXPECT_TRUE(disk_.WriteFileAtomically(path, "new", FileAccess::kShared).ok());
  EXPECT_EQ(Read(path), "new");
  EXPECT_EQ(ModeOf(path), 0640u);
}

// Owner-only access gives 0600 to a new file and also narrows an existing 0644 file.
TEST_F(LocalFileSystemTest, OwnerOnlyFileIsPrivateWhetherNewOrReplaced) {
  const std::string fresh = PathOf("Conexion.ini");
  EXPECT_TRUE(
      disk_.WriteFileAtomically(fresh, "[CONEXION]\nPASSWD=x\n", FileAccess::kOwnerOnly).ok());
  EXPECT_EQ(ModeOf(fresh), 0600u);

  const std::string open = PathOf("Abierto.ini");
  Put(open, "[CONEXION]\n", 0644);
  EXPECT_TRUE(
      disk_.WriteFileAtomically(open, "[CONEXION]\nPASSWD=x\n", FileAccess::kOwnerOnly).ok());
  EXPECT_EQ(ModeOf(open), 0600u);
  EXPECT_EQ(Read(open), "[CONEXION]\nPASSWD=x\n");
}

TEST_F(LocalFileSystemTest, BinaryContentsPassUnchanged) {
  const std::string path = PathOf("bytes.ini");
  // The length is given because the contents hold a zero byte, which would otherwise end the
  // string.
  const std::string contents("\xEF\xBB\xBF[A]\r\nk=\xC3\xB1\0z\r\n", 16);
  EXPECT_TRUE(disk_.WriteFileAtomically(path, contents, FileAccess::kShared).ok());
  EXPECT_EQ(Read(path), contents);
}

// The message is FailureReason's words alone, so the secret contents never appear in it, and the
// folder is left empty.
TEST_F(LocalFileSystemTest, WriteIntoMissingFolderGivesTheReasonButNotTheContents) {
  const std::string path = PathOf("no-folder/Conexion.ini");
  const Status written =
      disk_.WriteFileAtomically(path, "PASSWD=clave-secreta", FileAccess::kOwnerOnly);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.kind(), Status::Kind::kFailed);
  EXPECT_EQ(CodeOf(written), std::errc::no_such_file_or_directory);
  EXPECT_EQ(written.message(), "la carpeta o el archivo no existe");
  EXPECT_TRUE(Names().empty());
}

TEST_F(LocalFileSystemTest, FailedRenameLeavesNoTemporaryFile) {
  // A folder in the way: the contents are written, but the rename cannot replace a non-empty
  // folder.
  const std::string path = PathOf("taken");
  fs::create_directories(PathOf("taken/inside"));
  const Status written = disk_.WriteFileAtomically(path, "x", FileAccess::kShared);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(CodeOf(written), std::errc::is_a_directory);
  // Only the folder remains: the temporary file written before the rename has been removed.
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
}

// A small file is read only when it is a regular file within the limit; anything else in its place
// is told apart without waiting on it or reading it to its end.
TEST_F(LocalFileSystemTest, SmallFileIsReadOnlyWhenARegularFileWithinTheLimit) {
  // With the limit of 8 used below, fits.ini has exactly 8 bytes and is read, while large.ini has
  // 9 and is too large. A link to a regular file is followed, and a link to /dev/zero is not
  // regular. A missing file is an outcome, not a failure, so the Result is ok in every case.
  Put(PathOf("fits.ini"), "12345678", 0600);
  Put(PathOf("large.ini"), "123456789", 0600);
  fs::create_symlink(PathOf("fits.ini"), PathOf("link.ini"));
  fs::create_symlink("/dev/zero", PathOf("zero.ini"));
  ASSERT_EQ(::mkfifo(PathOf("fifo.ini").c_str(), 0600), 0);
  fs::create_directory(PathOf("folder.ini"));
  struct Case {
    std::string name;
    SmallFile::Outcome outcome;
    std::string contents;
  };
  const Case cases[] = {
      {"fits.ini", SmallFile::Outcome::kRead, "12345678"},
      {"link.ini", SmallFile::Outcome::kRead, "12345678"},
      {"large.ini", SmallFile::Outcome::kTooLarge, ""},
      {"zero.ini", SmallFile::Outcome::kNotRegular, ""},
      {"fifo.ini", SmallFile::Outcome::kNotRegular, ""},
      {"folder.ini", SmallFile::Outcome::kNotRegular, ""},
      {"missing.ini", SmallFile::Outcome::kMissing, ""},
      {"no-folder/missing.ini", SmallFile::Outcome::kMissing, ""},
  };
  for (const Case& c : cases) {
    const Result<SmallFile> file = disk_.ReadSmallFile(PathOf(c.name), 8);
    ASSERT_TRUE(file.ok()) << c.name << ": " << file.status().message();
    EXPECT_EQ(file->outcome, c.outcome) << c.name;
    EXPECT_EQ(file->contents, c.contents) << c.name;
  }
}

}  // namespace
}  // namespace tarv::ini
