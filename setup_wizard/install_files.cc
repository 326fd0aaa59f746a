/*
 * Writes the wizard's files into a folder held open as a service::OpenedFolder. Each source is
 * opened once by OpenSource, which checks that it is a regular file and yields its permission bits
 * masked with 0755. Copy then gives that open descriptor to OpenedFolder::Replace, whose callback
 * streams the contents into the new file. CopyMissingFiles walks a source folder and copies only
 * the entries the destination lacks. ReplaceWithText writes a string through the same Replace
 * path.
 */
#include "setup_wizard/install_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor.h"

namespace tarv::setup_wizard {
namespace fs = std::filesystem;
namespace {

using service::FolderFailure;
using service::FolderProblem;

// Nobody but root may change what root runs or reads.
constexpr mode_t kRootsBits = 0755;

Status ReadFailure(const fs::path& path, int error) {
  return FolderFailure({.kind = FolderProblem::Kind::kSystem,
                        .path = path.string(),
                        .action = FolderProblem::Action::kRead,
                        .error = error});
}

// Opens the file `path` beside the wizard for reading, without waiting on a FIFO, and tells its
// mode.
Status OpenSource(const fs::path& path, Descriptor& fd, mode_t& mode) {
  fd = Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return ReadFailure(path, errno);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return ReadFailure(path, errno);
  // A directory can be opened read-only, so fstat is what refuses it, and it is reported as a read
  // failure with EISDIR rather than as kNotAFile.
  if (S_ISDIR(info.st_mode)) return ReadFailure(path, EISDIR);
  if (!S_ISREG(info.st_mode))
    return FolderFailure({.kind = FolderProblem::Kind::kNotAFile, .path = path.string()});
  // The mask also drops the file-type bits of st_mode. A source of mode 0775 is copied as 0755,
  // one of 0640 stays 0640, and setuid, setgid and sticky bits are never carried over.
  mode = info.st_mode & kRootsBits;
  return Status::OK();
}

// Copies `from` into `folder` as `name`; with `keep_present`, only when `folder` has no such entry.
Status Copy(const service::OpenedFolder& folder, std::string_view name, const fs::path& from,
            bool keep_present) {
  Descriptor source;
  mode_t mode = 0;
  // The descriptor stays open in `source` while Replace runs, so the callback reads the same file
  // that was checked.
  if (Status opened = OpenSource(from, source, mode); !opened.ok()) return opened;
  const std::string to = folder.PathOf(name);
  return folder.Replace(
      name, mode,
      [&](int fd) { return service::CopyContents(source.get(), from.string(), fd, to); },
      keep_present);
}

}  // namespace

std::string PortFileText(std::string_view port) { return std::string(port) + "\r\n"; }

Status CheckReadable(const fs::path& file) {
  Descriptor fd;
  mode_t mode = 0;
  return OpenSource(file, fd, mode);
}

Status ReplaceWithCopy(const service::OpenedFolder& folder, std::string_view name,
                       const fs::path& from) {
  // With keep_present false, an entry already named `name` is replaced.
  return Copy(folder, name, from, false);
}

Status CopyMissingFiles(const fs::path& from, const service::OpenedFolder& to,
                        std::string_view name) {
  std::error_code error;
  // A missing `from`, or one whose type cannot be read, counts as nothing to copy and is not a
  // failure.
  if (!fs::is_directory(from, error)) return Status::OK();
  service::OpenedFolder folder;
  if (Status opened = to.OpenFolder(name, true, folder); !opened.ok()) return opened;
  // The folder is made root's with mode 0755 before any file goes in, also when it existed
  // already.
  if (Status set = folder.Set(0, 0, kRootsBits); !set.ok()) return set;
  fs::directory_iterator entry(from, error);
  // Iteration stops on the first directory error, which the return below reports as a read failure
  // of `from`. Entries that are not regular files, or whose type cannot be read, are skipped.
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    std::error_code ignored;
    if (!entry->is_regular_file(ignored)) continue;
    if (Status copied = Copy(folder, entry->path().filename().string(), entry->path(), true);
        !copied.ok()) {
      return copied;
    }
  }
  // error.value() is the errno-style code that ReadFailure puts into the message.
  return error ? ReadFailure(from, error.value()) : Status::OK();
}

Status ReplaceWithText(const service::OpenedFolder& folder, std::string_view name,
                       std::string_view text, mode_t mode) {
  const std::string path = folder.PathOf(name);
  return folder.Replace(name, mode, [&](int fd) { return service::WriteAll(fd, text, path); });
}

}  // namespace tarv::setup_wizard
