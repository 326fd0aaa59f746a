#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/ini/file_system.h"

namespace tarv::ini {

// FileSystem held in memory, for tests. Paths are plain keys: no folders, no normalisation.
class MemoryFileSystem : public FileSystem {
 public:
  bool Exists(const std::string& path) const override;
  Result<std::optional<std::string>> ReadFile(const std::string& path) const override;
  Result<SmallFile> ReadSmallFile(const std::string& path, std::size_t limit) const override;
  // Stores the file, or fails with "permission denied" while writes are set to fail.
  Status WriteFileAtomically(const std::string& path, std::string_view contents,
                             FileAccess access) override;

  // The contents of the file at `path`; nullopt when there is none.
  std::optional<std::string> Contents(const std::string& path) const;

  // Puts a file in place without going through a write, as if it had been there before.
  void AddFile(const std::string& path, std::string contents);

  // The access that the last write of `path` asked for; nullopt when it was never written.
  std::optional<FileAccess> AccessOf(const std::string& path) const;

  // While `fail` is true every write fails, as on a read-only folder.
  void FailWrites(bool fail) { fail_writes_ = fail; }

 private:
  struct File {
    std::string contents;
    std::optional<FileAccess> access;
  };
  std::map<std::string, File> files_;
  bool fail_writes_ = false;
};

}  // namespace tarv::ini
