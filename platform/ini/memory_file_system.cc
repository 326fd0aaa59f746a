/*
 * Keeps each file in a map keyed by the exact path string, as its contents plus the FileAccess of
 * its last write. Reads copy the contents out and never fail; a write replaces the whole entry.
 * AddFile stores a file with no access, so a test can tell files it put in place from files the
 * code under test wrote.
 */
#include "platform/ini/memory_file_system.h"

#include <system_error>

#include "platform/ini/failure_reason.h"

namespace tarv::ini {

// Any stored key counts; folders are not modelled.
bool MemoryFileSystem::Exists(const std::string& path) const { return files_.contains(path); }

std::optional<std::string> MemoryFileSystem::Contents(const std::string& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second.contents;
}

Result<std::optional<std::string>> MemoryFileSystem::ReadFile(const std::string& path) const {
  return Contents(path);
}

Result<SmallFile> MemoryFileSystem::ReadSmallFile(const std::string& path,
                                                  std::size_t limit) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return SmallFile{};
  // The limit is inclusive: a file of exactly `limit` bytes is read.
  if (it->second.contents.size() > limit) return SmallFile{SmallFile::Outcome::kTooLarge, ""};
  return SmallFile{SmallFile::Outcome::kRead, it->second.contents};
}

Status MemoryFileSystem::WriteFileAtomically(const std::string& path, std::string_view contents,
                                             FileAccess access) {
  // Fails before touching the map, so the stored file stays as it was, just as a failed atomic
  // replace leaves it.
  if (fail_writes_) return FileFailure(std::make_error_code(std::errc::permission_denied));
  files_[path] = File{std::string(contents), access};
  return Status::OK();
}

void MemoryFileSystem::AddFile(const std::string& path, std::string contents) {
  // The empty access marks the file as never written, which is what AccessOf then reports.
  files_[path] = File{std::move(contents), std::nullopt};
}

std::optional<FileAccess> MemoryFileSystem::AccessOf(const std::string& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second.access;
}

}  // namespace tarv::ini
