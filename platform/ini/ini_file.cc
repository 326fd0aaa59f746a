/*
 * Binds a path and an access mode to a FileSystem and keeps no other state: every read parses the
 * whole file again, and WriteString reads, changes one key and rewrites the whole file.
 */
#include "platform/ini/ini_file.h"

#include <utility>

namespace tarv::ini {

IniFile::IniFile(FileSystem& file_system, std::string path, FileAccess access)
    : file_system_(file_system), path_(std::move(path)), access_(access) {}

bool IniFile::Exists() const { return file_system_.Exists(path_); }

Result<IniDocument> IniFile::Read() const {
  const Result<std::optional<std::string>> text = file_system_.ReadFile(path_);
  if (!text.ok()) return text.status();
  // A missing file parses as an empty document, so the first WriteString creates the file.
  return *text ? IniDocument::Parse(**text) : IniDocument();
}

Status IniFile::Write(const IniDocument& document) {
  return file_system_.WriteFileAtomically(path_, document.ToText(), access_);
}

Result<std::string> IniFile::ReadString(std::string_view section, std::string_view key,
                                        std::string_view default_value) const {
  const Result<IniDocument> document = Read();
  if (!document.ok()) return document.status();
  return document->GetString(section, key, default_value);
}

Status IniFile::WriteString(std::string_view section, std::string_view key,
                            std::string_view value) {
  Result<IniDocument> document = Read();
  if (!document.ok()) return document.status();
  // SetString throws std::invalid_argument before Write runs, so a rejected name or value leaves
  // the file on disk unchanged.
  document.value().SetString(section, key, value);
  return Write(*document);
}

}  // namespace tarv::ini
