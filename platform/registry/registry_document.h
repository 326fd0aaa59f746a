#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/text_lines.h"
#include "platform/registry/value_text.h"

namespace tarv::registry {

// The text of a registry file in the format of registry exports:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Microsip\Conexiones\Local]
//   "Tipo de acceso"=dword:00000001
//   "Directorio de datos"="/srv/Microsip datos/"
//
// A key is named by its whole path ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), written without separators
// at either end (see NormalizeKeyPath). Key and value names match without regard to case
// (FoldCase); when a key has several sections, the first one counts. A key exists when it has a
// section or a key below it has one. Changes touch only the lines of what they change: every other
// line, other keys, comments and unknown lines included, is written back byte for byte (see
// ini::TextLines).
class RegistryDocument {
 public:
  // An empty document.
  RegistryDocument() = default;

  // Reads `text`. Never fails: lines that are neither key headers nor value lines are kept and
  // never match.
  static RegistryDocument Parse(std::string_view text);

  // The whole text.
  std::string ToText() const;

  // True when `key` exists.
  bool HasKey(std::string_view key) const;

  // The names of the keys right below `key`, each once (as first spelt in the file), sorted without
  // regard to case as the Windows registry lists them.
  std::vector<std::string> SubkeyNames(std::string_view key) const;

  // The value `name` of `key` ("" is the default value); nullopt when the key or the value is
  // missing.
  std::optional<StoredValue> GetValue(std::string_view key, std::string_view name) const;

  // Stores `value` as `name` of `key`: in place of the value's lines when it exists (keeping the
  // name as the file spells it), else after the key's last value; a missing key gets a new section
  // at the end. Throws std::invalid_argument for an invalid key path (NormalizeKeyPath) or a name
  // or value that FormatValueLine refuses, leaving the document unchanged.
  void SetValue(std::string_view key, std::string_view name, const StoredValue& value);

  // Removes `key` and every key below it. False, changing nothing, when the key does not exist.
  bool DeleteKey(std::string_view key);

 private:
  // A key's section: its header line and the lines up to the next header.
  struct Section {
    std::size_t header;
    std::size_t end;
    std::string path;  // normalised; empty when the header is not a valid path
  };
  // A value's lines in a section: [first, end) with continuation lines.
  struct Entry {
    std::size_t first;
    std::size_t end;
    std::string name;
    std::string data;  // continuation lines joined
  };

  std::vector<Section> Sections() const;
  std::optional<Section> FindSection(std::string_view key) const;
  std::vector<Entry> Entries(const Section& section) const;

  ini::TextLines text_;
};

// `path` as RegistryDocument names keys: without "\" at either end. Nullopt when it has an empty
// name between two separators or a line break or zero byte, which no key can have.
std::optional<std::string> NormalizeKeyPath(std::string_view path);

}  // namespace tarv::registry
