#pragma once

#include <string>
#include <string_view>

#include "platform/ini/file_system.h"
#include "platform/ini/ini_document.h"

namespace tarv::ini {

// One INI file on a FileSystem, read and written like the Windows profile functions do: every call
// goes to the file, a missing file reads as empty, and each write rewrites the file in place
// (see IniDocument) through an atomic replace. Read() and Write() let a caller read several keys
// from one state of the file, or change several keys in one write.
class IniFile {
 public:
  // `file_system` must outlive this object. Writes create or replace the file with `access`
  // (FileAccess::kOwnerOnly for a file that holds a password).
  IniFile(FileSystem& file_system, std::string path, FileAccess access = FileAccess::kShared);

  const std::string& path() const { return path_; }

  // True when the file exists.
  bool Exists() const;

  // The file's current contents; an empty document when the file is missing.
  // Throws std::system_error when the file exists but cannot be read.
  IniDocument Read() const;

  // Replaces the file by `document`. Throws std::system_error when it cannot be written.
  void Write(const IniDocument& document);

  // IniDocument::GetString / GetInteger on the file's current contents.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value = {}) const;
  int ReadInteger(std::string_view section, std::string_view key, int default_value) const;

  // Sets one key (IniDocument::SetString / SetInteger) and writes the file, creating it when
  // missing.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);

 private:
  FileSystem& file_system_;
  std::string path_;
  FileAccess access_;
};

}  // namespace tarv::ini
