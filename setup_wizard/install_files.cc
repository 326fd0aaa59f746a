#include "setup_wizard/install_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarv::setup_wizard {
namespace fs = std::filesystem;
namespace {

using service::AsStatus;
using service::Descriptor;
using service::FolderProblem;
using service::Problem;

// Nobody but root may change what root runs or reads.
constexpr mode_t kRootsBits = 0755;

Problem ReadProblem(const fs::path& path, int error) {
  return FolderProblem{.kind = FolderProblem::Kind::kSystem,
                       .path = path.string(),
                       .action = FolderProblem::Action::kRead,
                       .error = error};
}

// Opens the file `path` beside the wizard for reading, without waiting on a FIFO, and tells its
// mode.
Problem OpenSource(const fs::path& path, Descriptor& fd, mode_t& mode) {
  fd = Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return ReadProblem(path, errno);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return ReadProblem(path, errno);
  if (S_ISDIR(info.st_mode)) return ReadProblem(path, EISDIR);
  if (!S_ISREG(info.st_mode))
    return FolderProblem{.kind = FolderProblem::Kind::kNotAFile, .path = path.string()};
  mode = info.st_mode & kRootsBits;
  return std::nullopt;
}

// Copies `from` into `folder` as `name`; with `keep_present`, only when `folder` has no such entry.
Problem Copy(const service::OpenedFolder& folder, std::string_view name, const fs::path& from,
             bool keep_present) {
  Descriptor source;
  mode_t mode = 0;
  if (Problem problem = OpenSource(from, source, mode)) return problem;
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
  return AsStatus(OpenSource(file, fd, mode));
}

Status ReplaceWithCopy(const service::OpenedFolder& folder, std::string_view name,
                       const fs::path& from) {
  return AsStatus(Copy(folder, name, from, false));
}

Status CopyMissingFiles(const fs::path& from, const service::OpenedFolder& to,
                        std::string_view name) {
  std::error_code error;
  if (!fs::is_directory(from, error)) return Status::OK();
  service::OpenedFolder folder;
  if (Problem problem = to.OpenFolder(name, true, folder)) return AsStatus(problem);
  if (Problem problem = folder.Set(0, 0, kRootsBits)) return AsStatus(problem);
  fs::directory_iterator entry(from, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    std::error_code ignored;
    if (!entry->is_regular_file(ignored)) continue;
    if (Problem problem = Copy(folder, entry->path().filename().string(), entry->path(), true)) {
      return AsStatus(problem);
    }
  }
  return error ? AsStatus(ReadProblem(from, error.value())) : Status::OK();
}

Status ReplaceWithText(const service::OpenedFolder& folder, std::string_view name,
                       std::string_view text, mode_t mode) {
  const std::string path = folder.PathOf(name);
  return AsStatus(
      folder.Replace(name, mode, [&](int fd) { return service::WriteAll(fd, text, path); }));
}

}  // namespace tarv::setup_wizard
