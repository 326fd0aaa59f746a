#pragma once

#include <cstddef>
#include <optional>

#include "platform/ini/file_system.h"

namespace tarv::ini {

// The most an INI file of settings may hold: far above what any of them ever holds, far below what
// would strain the memory. (The registry file and Conexion.ini have bounds of their own.)
inline constexpr std::size_t kSettingsFileMaxBytes = 4 * 1024 * 1024;

// FileSystem over the local disk. Atomic writes go to a new file beside the target, which is
// flushed to disk and then renamed over the target. Only regular files are read: a FIFO, a device
// or a socket is refused at once (FileProblem::kNotRegular), never waited on.
class LocalFileSystem : public FileSystem {
 public:
  // Reads files of any size.
  LocalFileSystem() = default;
  // Refuses to read a file of more than `max_read_bytes` (FileProblem::kTooLarge): for files that
  // only ever hold a few settings, so that a wrong file never fills the memory.
  explicit LocalFileSystem(std::size_t max_read_bytes) : max_read_bytes_(max_read_bytes) {}

  bool Exists(const std::string& path) const override;
  Result<std::optional<std::string>> ReadFile(const std::string& path) const override;
  Result<SmallFile> ReadSmallFile(const std::string& path, std::size_t limit) const override;
  Status WriteFileAtomically(const std::string& path, std::string_view contents,
                             FileAccess access) override;

 private:
  std::optional<std::size_t> max_read_bytes_;
};

}  // namespace tarv::ini
