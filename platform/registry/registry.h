#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_data.h"
#include "platform/status/result.h"

namespace tarv::registry {

// The root keys that the system uses.
enum class RootKey { kLocalMachine };  // HKEY_LOCAL_MACHINE

// How SetRegistryData stores its data.
enum class RegDataType {
  kUnknown,       // as the value is stored now
  kString,        // REG_SZ
  kExpandString,  // REG_EXPAND_SZ
  kInteger,       // REG_DWORD
  kBinary,        // REG_BINARY: the text's bytes as they are
};

// The most the registry file may hold: room for some 100,000 Microsip connections with their
// values, even in UTF-16; a larger file is some other file, and is refused before it fills the
// memory.
inline constexpr std::size_t kRegistryFileMaxBytes = 64 * 1024 * 1024;

// One value for SetRegistryValues: its name, how it is stored and its data.
struct RegistryWrite {
  std::string value;
  RegDataType type = RegDataType::kUnknown;
  RegistryData data;
};

// The machine-wide registry of the system: the Windows registry's keys and values kept in one file
// in the text format of registry exports (RegistryDocument), in any encoding that exports come in
// (ini::FileEncoding). Every call reads the file afresh; every change rewrites it atomically (a
// reader sees the old file or the new one, never a mix) in the encoding it had, creating it (UTF-8)
// and its folder when missing, and keeps the rest of the file byte for byte. A file that is not a
// regular file, is larger than kRegistryFileMaxBytes or holds no registry text cannot be read; nor
// can a UTF-8 file with a byte that is no UTF-8, which is refused naming its line rather than
// misread as Windows-1252.
//
// Keys are given below their root ("\SOFTWARE\Microsip\Conexiones\Local"; the "\" at either end is
// optional); key and value names match without regard to case. Reading needs only read access to
// the file; changes need write access to it and to its folder. Every failure is of kind kFailed,
// with a message in Spanish for the person at the window: it names the key, the value and the
// reason, never a value's data.
class Registry {
 public:
  explicit Registry(std::string path);

  // The file.
  const std::string& path() const { return path_; }

  // GetRegistryData: the value `value` of `key`. REG_SZ and REG_EXPAND_SZ come as text, REG_DWORD
  // as a number (a signed 32-bit one, as stored), REG_BINARY as a text of its raw bytes. Fails
  // when the key cannot be opened (missing, or the file cannot be read), and when the value is
  // missing or of another type (the registry's "cannot read" failure).
  Result<RegistryData> GetRegistryData(RootKey root, std::string_view key,
                                       std::string_view value) const;

  // SetRegistryData: stores `data` as `value` of `key`, creating the key when missing. kUnknown
  // keeps the value's present type. A number is stored as text for the string types; a text is
  // converted for kInteger. Fails when the file cannot be read or written (with the system's
  // reason); with the registry's "cannot write" failure when the type is kUnknown and the value is
  // missing or of another type, when the data does not convert, or when the name holds a line
  // break; and, naming the value and the file, when the file's encoding (Windows-1252) lacks a
  // character of its name or data. A failure leaves the file as it was.
  Status SetRegistryData(RootKey root, std::string_view key, std::string_view value,
                         RegDataType type, const RegistryData& data);

  // SetRegistryData for every write of `writes`, in their order, in one change of the file: every
  // value (and a new key's name) is checked first, and the first that cannot be stored fails as
  // above, leaving the file as it was.
  Status SetRegistryValues(RootKey root, std::string_view key,
                           const std::vector<RegistryWrite>& writes);

  // The names of the keys right below `key`, sorted without regard to case. Fails when the key
  // cannot be opened (missing, or the file cannot be read).
  Result<std::vector<std::string>> SubkeyNames(RootKey root, std::string_view key) const;

  // OK when the file can be read; else a failure of kind kFailed whose message is a Spanish
  // sentence that names the file and why it cannot be read (missing, not a regular file, larger
  // than kRegistryFileMaxBytes, not registry text, the line where UTF-8 and another encoding mix).
  // Every other call reads a missing file as an empty registry.
  Status CheckReadable() const;

  // Deletes `key` with every key and value below it. Fails when the key is missing, when it is a
  // root key, or when the file cannot be read or written.
  Status DeleteKey(RootKey root, std::string_view key);

 private:
  std::string path_;
};

// The registry file of this machine: the file named by the environment variable TARV_REGISTRY when
// it is set and not empty, else "/etc/tarv/registry.reg".
std::string RegistryPathFromEnvironment();

}  // namespace tarv::registry
