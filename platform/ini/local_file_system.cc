#include "platform/ini/local_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/ini/failure_reason.h"
#include "platform/posix/descriptor.h"

namespace tarv::ini {
namespace {

constexpr mode_t kOwnerOnlyMode = 0600;
constexpr mode_t kNewSharedMode = 0666;  // narrowed by the umask on creation

// The failure of a system call that set `error` (an errno value).
Status SystemFailure(int error) {
  return FileFailure(std::error_code(error, std::generic_category()));
}

// A fresh temporary file beside a target: its name and its open descriptor.
struct Temporary {
  std::string name;
  int fd = -1;
};

// Creates a fresh temporary file beside `path`.
Result<Temporary> CreateTemporaryBeside(const std::string& path, mode_t mode) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name =
        path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return Temporary{std::move(name), fd};
    if (errno != EEXIST) return SystemFailure(errno);
  }
  return SystemFailure(EEXIST);
}

// Writes all of `contents`; 0, or the errno of the failed write.
int WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Fills the temporary file `fd` with `contents` in `mode` (when given), makes it durable and puts
// it in the place of `path`; 0, or the errno of the step that failed.
int FillAndRename(Descriptor& fd, const std::string& temporary, const std::string& path,
                  std::string_view contents, std::optional<mode_t> mode) {
  if (mode && ::fchmod(fd.get(), *mode) != 0) return errno;
  if (const int error = WriteAll(fd.get(), contents); error != 0) return error;
  if (::fsync(fd.get()) != 0) return errno;
  if (const int error = fd.Close(); error != 0) return error;
  if (::rename(temporary.c_str(), path.c_str()) != 0) return errno;
  return 0;
}

// The permission bits the written file must carry, or nullopt to keep those it was created with.
std::optional<mode_t> TargetMode(const std::string& path, FileAccess access) {
  if (access == FileAccess::kOwnerOnly) return kOwnerOnlyMode;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  return std::nullopt;
}

// Makes the rename itself durable. Some file systems cannot sync a folder; the data is safe anyway.
void SyncFolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// What ReadRegularFile found at a path.
enum class Found { kRead, kMissing, kFolder, kNotRegular, kTooLarge };
struct Reading {
  Found found = Found::kMissing;
  std::string contents;  // the whole file when found is kRead
};

// Reads the regular file at `path`, refusing one of more than `limit` bytes when a limit is given.
// Whatever else stands there (a folder, a FIFO that would block, a device that never ends) is
// reported without being read or waited on. Other failures are the system's.
Result<Reading> ReadRegularFile(const std::string& path, std::optional<std::size_t> limit) {
  const auto kind_of = [](const struct stat& info) {
    return S_ISDIR(info.st_mode) ? Found::kFolder : Found::kNotRegular;
  };
  // Looked at before it is opened, so that no device is ever opened; the open descriptor is looked
  // at again, in case something else was put in place meanwhile.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Reading{};
    return SystemFailure(errno);
  }
  if (!S_ISREG(info.st_mode)) return Reading{kind_of(info), ""};
  // Without O_NONBLOCK, opening a FIFO would wait for a writer; a regular file reads the same.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Reading{};
    return SystemFailure(errno);
  }
  if (::fstat(fd.get(), &info) != 0) return SystemFailure(errno);
  if (!S_ISREG(info.st_mode)) return Reading{kind_of(info), ""};
  const auto too_large = [&](std::size_t size) { return limit && size > *limit; };
  if (too_large(static_cast<std::size_t>(info.st_size))) return Reading{Found::kTooLarge, ""};
  std::string contents;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return SystemFailure(errno);
    }
    contents.append(buffer, static_cast<std::size_t>(got));
    // The file may grow while it is read.
    if (too_large(contents.size())) return Reading{Found::kTooLarge, ""};
  }
  return Reading{Found::kRead, std::move(contents)};
}

}  // namespace

bool LocalFileSystem::Exists(const std::string& path) const {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

Result<std::optional<std::string>> LocalFileSystem::ReadFile(const std::string& path) const {
  Result<Reading> reading = ReadRegularFile(path, max_read_bytes_);
  if (!reading.ok()) return reading.status();
  switch (reading->found) {
    case Found::kRead:
      return std::optional<std::string>(std::move(reading.value().contents));
    case Found::kMissing:
      return std::optional<std::string>();
    case Found::kFolder:
      return SystemFailure(EISDIR);
    case Found::kNotRegular:
      return FileFailure(FileProblem::kNotRegular);
    case Found::kTooLarge:
      break;
  }
  return FileFailure(FileProblem::kTooLarge);
}

Result<SmallFile> LocalFileSystem::ReadSmallFile(const std::string& path, std::size_t limit) const {
  Result<Reading> reading = ReadRegularFile(path, limit);
  if (!reading.ok()) return reading.status();
  switch (reading->found) {
    case Found::kRead:
      return SmallFile{SmallFile::Outcome::kRead, std::move(reading.value().contents)};
    case Found::kMissing:
      return SmallFile{};
    case Found::kFolder:
    case Found::kNotRegular:
      return SmallFile{SmallFile::Outcome::kNotRegular, ""};
    case Found::kTooLarge:
      break;
  }
  return SmallFile{SmallFile::Outcome::kTooLarge, ""};
}

Status LocalFileSystem::WriteFileAtomically(const std::string& path, std::string_view contents,
                                            FileAccess access) {
  const std::optional<mode_t> mode = TargetMode(path, access);
  Result<Temporary> temporary = CreateTemporaryBeside(path, mode.value_or(kNewSharedMode));
  if (!temporary.ok()) return temporary.status();
  Descriptor fd(temporary->fd);
  if (const int error = FillAndRename(fd, temporary->name, path, contents, mode); error != 0) {
    ::unlink(temporary->name.c_str());
    return SystemFailure(error);
  }
  SyncFolderOf(path);
  return Status::OK();
}

}  // namespace tarv::ini
