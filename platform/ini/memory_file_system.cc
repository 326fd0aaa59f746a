#include "platform/ini/memory_file_system.h"

#include <system_error>

namespace tarv::ini {

bool MemoryFileSystem::Exists(const std::string& path) const { return files_.contains(path); }

std::optional<std::string> MemoryFileSystem::ReadFile(const std::string& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second.contents;
}

SmallFile MemoryFileSystem::ReadSmallFile(const std::string& path, std::size_t limit) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return {};
  if (it->second.contents.size() > limit) return {SmallFile::Outcome::kTooLarge, ""};
  return {SmallFile::Outcome::kRead, it->second.contents};
}

void MemoryFileSystem::WriteFileAtomically(const std::string& path, std::string_view contents,
                                           FileAccess access) {
  if (fail_writes_) {
    throw std::system_error(std::make_error_code(std::errc::permission_denied),
                            "cannot write " + path);
  }
  files_[path] = File{std::string(contents), access};
}

void MemoryFileSystem::AddFile(const std::string& path, std::string contents) {
  files_[path] = File{std::move(contents), std::nullopt};
}

std::optional<FileAccess> MemoryFileSystem::AccessOf(const std::string& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second.access;
}

}  // namespace tarv::ini
