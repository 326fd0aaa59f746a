#pragma once

#include "platform/ini/file_system.h"

namespace tarv::ini {

// FileSystem over the local disk. Atomic writes go to a new file beside the target, which is flushed
// to disk and then renamed over the target.
class LocalFileSystem : public FileSystem {
 public:
  bool Exists(const std::string& path) const override;
  std::optional<std::string> ReadFile(const std::string& path) const override;
  SmallFile ReadSmallFile(const std::string& path, std::size_t limit) const override;
  void WriteFileAtomically(const std::string& path, std::string_view contents, FileAccess access) override;
};

}  // namespace tarv::ini
