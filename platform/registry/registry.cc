#include "platform/registry/registry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/ini/failure_reason.h"
#include "platform/ini/file_encoding.h"
#include "platform/ini/local_file_system.h"
#include "platform/ini/text_lines.h"
#include "platform/registry/registry_document.h"
#include "platform/registry/registry_error.h"

namespace tarv::registry {
namespace {

constexpr const char* kDefaultPath = "/etc/tarv/registry.reg";

std::string RootName(RootKey root) {
  switch (root) {
    case RootKey::kLocalMachine:
      break;
  }
  return "HKEY_LOCAL_MACHINE";
}

// The Spanish texts that stand for the Windows system messages.
std::string CannotOpen(std::string_view key, std::string_view reason) {
  return "No se puede abrir la clave del registro \"" + std::string(key) +
         "\": " + std::string(reason) + ".";
}

std::string CannotRead(std::string_view key, std::string_view value) {
  return "No se puede leer el valor \"" + std::string(value) + "\" de la clave del registro \"" +
         std::string(key) + "\".";
}

// "No se puede escribir el valor ... en la clave ...", the lead of every failure to write a value.
std::string WriteOf(std::string_view key, std::string_view value) {
  return "No se puede escribir el valor \"" + std::string(value) +
         "\" en la clave del registro \"" + std::string(key) + "\"";
}

std::string CannotWrite(std::string_view key, std::string_view value) {
  return WriteOf(key, value) + ".";
}

std::string CannotSave(std::string_view path, const std::error_code& code) {
  return "No se puede guardar el archivo del registro " + std::string(path) + ": " +
         ini::FailureReason(code) + ".";
}

// The whole path of `key` below `root`, as the file names it.
std::string KeyPath(RootKey root, std::string_view key) {
  const std::optional<std::string> below = NormalizeKeyPath(key);
  if (!below)
    throw RegistryError(
        CannotOpen(RootName(root) + "\\" + std::string(key), "el nombre no es válido"));
  return below->empty() ? RootName(root) : RootName(root) + "\\" + *below;
}

// The registry file as read: its document, and how its text lies on disk.
struct LoadedFile {
  RegistryDocument document;
  ini::FileEncoding encoding = ini::FileEncoding::kUtf8;
};

// The first line of a registry file that holds more than blanks is one of the exports' first lines,
// a key's header or a comment: anything else is another kind of file.
bool LooksLikeARegistryFile(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view content = text.substr(0, end);
    if (content.ends_with('\r')) content.remove_suffix(1);
    content = ini::TrimBlanks(content);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (content.empty()) continue;
    return content == "Windows Registry Editor Version 5.00" || content == "REGEDIT4" ||
           content.starts_with('[') || content.starts_with(';');
  }
  return true;
}

// Why the registry file cannot be read, in Spanish words.
class FileUnreadable : public std::runtime_error {
 public:
  explicit FileUnreadable(const std::string& reason) : std::runtime_error(reason) {}
};

// The file at `path`; nullopt when there is none. Throws FileUnreadable when it cannot be read as a
// registry file: not a regular file, too large, no registry text, or the system's reason.
std::optional<LoadedFile> ReadRegistryFile(const std::string& path) {
  std::optional<std::string> bytes;
  try {
    bytes = ini::LocalFileSystem(kRegistryFileMaxBytes).ReadFile(path);
  } catch (const std::system_error& failure) {
    throw FileUnreadable(ini::FailureReason(failure.code()));
  }
  if (!bytes) return std::nullopt;
  const ini::Decoding decoding = ini::DecodeFile(*bytes);
  if (!decoding.file) throw FileUnreadable(ini::TextProblemReason(decoding));
  const ini::DecodedFile& decoded = *decoding.file;
  if (!LooksLikeARegistryFile(decoded.text))
    throw FileUnreadable("no tiene el formato de un archivo del registro");
  return LoadedFile{RegistryDocument::Parse(decoded.text), decoded.encoding};
}

// The registry file; nullopt when there is none. `key` names the key being opened in the message
// when the file cannot be read.
std::optional<LoadedFile> Load(const std::string& path, std::string_view key) {
  try {
    return ReadRegistryFile(path);
  } catch (const FileUnreadable& failure) {
    throw RegistryError(
        CannotOpen(key, "no se puede leer el archivo " + path + " (" + failure.what() + ")"));
  }
}

// The file of `key`, which must exist.
LoadedFile LoadWithKey(const std::string& path, std::string_view key) {
  std::optional<LoadedFile> file = Load(path, key);
  if (!file || !file->document.HasKey(key)) throw RegistryError(CannotOpen(key, "no existe"));
  return std::move(*file);
}

// Why `what` cannot go into the file at `path`, whose encoding lacks some of its characters.
std::string Unencodable(std::string_view what, const std::string& path,
                        ini::FileEncoding encoding) {
  return std::string(what) + ": lleva caracteres que la codificación del archivo del registro " +
         path + " (" + std::string(ini::EncodingName(encoding)) + ") no admite.";
}

// Writes `document` back in the encoding the file had.
void Store(const std::string& path, const RegistryDocument& document, ini::FileEncoding encoding) {
  const std::optional<std::string> bytes = ini::EncodeFile(document.ToText(), encoding);
  if (!bytes) {
    throw RegistryError("No se puede guardar el archivo del registro " + path +
                        ": su codificación (" + std::string(ini::EncodingName(encoding)) +
                        ") no admite todos los caracteres del texto.");
  }
  std::error_code failure;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, failure);
  if (failure) throw RegistryError(CannotSave(path, failure));
  try {
    ini::LocalFileSystem().WriteFileAtomically(path, *bytes, ini::FileAccess::kShared);
  } catch (const std::system_error& write_failure) {
    throw RegistryError(CannotSave(path, write_failure.code()));
  }
}

// The type that SetRegistryData stores: `type`, or for kUnknown the type `present` has.
std::optional<ValueType> TypeToStore(RegDataType type, const std::optional<StoredValue>& present) {
  switch (type) {
    case RegDataType::kString:
      return ValueType::kString;
    case RegDataType::kExpandString:
      return ValueType::kExpandString;
    case RegDataType::kInteger:
      return ValueType::kDword;
    case RegDataType::kBinary:
      return ValueType::kBinary;
    case RegDataType::kUnknown:
      break;
  }
  if (!present || present->type == ValueType::kOther) return std::nullopt;
  return present->type;
}

}  // namespace

Registry::Registry(std::string path) : path_(std::move(path)) {}

RegistryData Registry::GetRegistryData(RootKey root, std::string_view key,
                                       std::string_view value) const {
  const std::string key_path = KeyPath(root, key);
  const std::optional<StoredValue> stored =
      LoadWithKey(path_, key_path).document.GetValue(key_path, value);
  if (!stored) throw RegistryError(CannotRead(key_path, value));
  switch (stored->type) {
    case ValueType::kString:
    case ValueType::kExpandString:
    case ValueType::kBinary:
      return RegistryData(stored->content);
    case ValueType::kDword:
      return RegistryData(static_cast<std::int32_t>(stored->dword));
    case ValueType::kOther:
      break;
  }
  throw RegistryError(CannotRead(key_path, value));
}

void Registry::SetRegistryData(RootKey root, std::string_view key, std::string_view value,
                               RegDataType type, const RegistryData& data) {
  SetRegistryValues(root, key, {{std::string(value), type, data}});
}

void Registry::SetRegistryValues(RootKey root, std::string_view key,
                                 const std::vector<RegistryWrite>& writes) {
  const std::string key_path = KeyPath(root, key);
  LoadedFile file = Load(path_, key_path).value_or(LoadedFile());
  RegistryDocument& document = file.document;
  if (!document.HasKey(key_path) && !ini::CanEncode(key_path, file.encoding)) {
    throw RegistryError(Unencodable("No se puede crear la clave del registro \"" + key_path + "\"",
                                    path_, file.encoding));
  }
  // Every value is checked before the file changes: a refusal leaves it as it was.
  for (const RegistryWrite& write : writes) {
    const std::optional<ValueType> stored_type =
        TypeToStore(write.type, document.GetValue(key_path, write.value));
    if (!stored_type || !IsWritableValueName(write.value) || key_path == RootName(root)) {
      throw RegistryError(CannotWrite(key_path, write.value));
    }
    StoredValue stored{*stored_type, {}, 0};
    if (*stored_type == ValueType::kDword) {
      try {
        stored.dword = static_cast<std::uint32_t>(write.data.ToInteger());
      } catch (const RegistryError&) {
        throw RegistryError(CannotWrite(key_path, write.value));
      }
    } else {
      stored.content = write.data.ToText();
    }
    if (!ini::CanEncode(FormatValueLine(write.value, stored), file.encoding)) {
      throw RegistryError(Unencodable(WriteOf(key_path, write.value), path_, file.encoding));
    }
    document.SetValue(key_path, write.value, stored);
  }
  Store(path_, document, file.encoding);
}

std::vector<std::string> Registry::SubkeyNames(RootKey root, std::string_view key) const {
  const std::string key_path = KeyPath(root, key);
  const std::optional<LoadedFile> file = Load(path_, key_path);
  std::vector<std::string> names =
      file ? file->document.SubkeyNames(key_path) : std::vector<std::string>();
  // A key with subkeys exists; only one without needs the look for a section of its own.
  if (names.empty() && (!file || !file->document.HasKey(key_path)))
    throw RegistryError(CannotOpen(key_path, "no existe"));
  return names;
}

Status Registry::CheckReadable() const {
  try {
    if (ReadRegistryFile(path_)) return Status::OK();
    return Status::Failed("No se puede leer el archivo del registro " + path_ + ": no existe.");
  } catch (const FileUnreadable& failure) {
    return Status::Failed("No se puede leer el archivo del registro " + path_ + ": " +
                          failure.what() + ".");
  }
}

void Registry::DeleteKey(RootKey root, std::string_view key) {
  const std::string key_path = KeyPath(root, key);
  if (key_path == RootName(root)) {
    throw RegistryError("No se puede eliminar la clave raíz del registro \"" + key_path + "\".");
  }
  LoadedFile file = LoadWithKey(path_, key_path);
  file.document.DeleteKey(key_path);
  Store(path_, file.document, file.encoding);
}

std::string RegistryPathFromEnvironment() {
  const char* named = std::getenv("TARV_REGISTRY");
  return named != nullptr && *named != '\0' ? named : kDefaultPath;
}

}  // namespace tarv::registry
