#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarv::ini {

// Who may read a file once it is written.
enum class FileAccess {
  kShared,     // a new file gets the usual permissions (0666 less the umask); a replaced file keeps its own
  kOwnerOnly,  // the file ends up readable and writable by its owner only (0600), new or replaced
};

// The few disk operations that INI files need, so that tests can stand in for the disk.
// Failures other than a missing file throw std::system_error whose text names the path, never the
// contents.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when `path` names an existing file (not a folder).
  virtual bool Exists(const std::string& path) const = 0;

  // Returns the whole contents of the file at `path`, or nullopt when there is no such file.
  virtual std::optional<std::string> ReadFile(const std::string& path) const = 0;

  // Replaces the file at `path` by `contents` atomically: readers see either the old file or the whole
  // new one, never a part. Creates the file when missing; its folder must exist.
  virtual void WriteFileAtomically(const std::string& path, std::string_view contents, FileAccess access) = 0;
};

}  // namespace tarv::ini
