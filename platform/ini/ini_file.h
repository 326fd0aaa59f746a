#pragma once

#include <string>
#include <string_view>

#include "platform/ini/file_system.h"
#include "platform/ini/ini_document.h"
#include "platform/status/result.h"

namespace tarv::ini {

// One INI file on a FileSystem, read and written like the Windows profile functions do: every call
// goes to the file, a missing file reads as empty, and each write rewrites the file in place
// (see IniDocument) through an atomic replace. Read() and Write() let a caller read several keys
// from one state of the file, or change several keys in one write. Failures are the FileSystem's.
class IniFile {
 public:
  // `file_system` must outlive this object. Writes create or replace the file with `access`
  // (FileAccess::kOwnerOnly for a file that holds a password).
  IniFile(FileSystem& file_system, std::string path, FileAccess access = FileAccess::kShared);

  const std::string& path() const { return path_; }

  // True when the file exists.
  bool Exists() const;

  // The file's current contents; an empty document when the file is missing. Fails when the file
  // exists but cannot be read.
  Result<IniDocument> Read() const;

  // Replaces the file by `document`; a failure leaves the file as it was.
  Status Write(const IniDocument& document);

  // IniDocument::GetString on the file's current contents.
  Result<std::string> ReadString(std::string_view section, std::string_view key,
                                 std::string_view default_value = {}) const;

  // Sets one key (IniDocument::SetString) and writes the file, creating it when missing.
  Status WriteString(std::string_view section, std::string_view key, std::string_view value);

 private:
  FileSystem& file_system_;
  std::string path_;
  FileAccess access_;
};

}  // namespace tarv::ini
