#include "platform/ini/ini_file.h"

#include <utility>

namespace tarv::ini {

IniFile::IniFile(FileSystem& file_system, std::string path, FileAccess access)
    : file_system_(file_system), path_(std::move(path)), access_(access) {}

bool IniFile::Exists() const { return file_system_.Exists(path_); }

IniDocument IniFile::Read() const {
  const auto text = file_system_.ReadFile(path_);
  return text ? IniDocument::Parse(*text) : IniDocument();
}

void IniFile::Write(const IniDocument& document) {
  file_system_.WriteFileAtomically(path_, document.ToText(), access_);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
  return Read().GetString(section, key, default_value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int default_value) const {
  return Read().GetInteger(section, key, default_value);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  IniDocument document = Read();
  document.SetString(section, key, value);
  Write(document);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  IniDocument document = Read();
  document.SetInteger(section, key, value);
  Write(document);
}

}  // namespace tarv::ini
