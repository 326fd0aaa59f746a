#include "platform/registry/registry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/ini/failure_reason.h"
#include "platform/ini/file_encoding.h"
#include "platform/ini/local_file_system.h"
#include "platform/ini/text_lines.h"
#include "platform/registry/registry_document.h"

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

std::string CannotSave(std::string_view path, std::string_view reason) {
  return "No se puede guardar el archivo del registro " + std::string(path) + ": " +
         std::string(reason) + ".";
}

// The whole path of `key` below `root`, as the file names it.
Result<std::string> KeyPath(RootKey root, std::string_view key) {
  const std::optional<std::string> below = NormalizeKeyPath(key);
  if (!below) {
    return Status::Failed(
        CannotOpen(RootName(root) + "\\" + std::string(key), "el nombre no es válido"));
  }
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

// The file at `path`; nullopt when there is none. A failure's message says, in Spanish words, why
// it cannot be read as a registry file: not a regular file, too large, no registry text, or the
// system's reason.
Result<std::optional<LoadedFile>> ReadRegistryFile(const std::string& path) {
  const Result<std::optional<std::string>> bytes =
      ini::LocalFileSystem(kRegistryFileMaxBytes).ReadFile(path);
  if (!bytes.ok()) return bytes.status();
  if (!*bytes) return std::optional<LoadedFile>();
  const ini::Decoding decoding = ini::DecodeFile(**bytes);
  if (!decoding.file) return Status::Failed(ini::TextProblemReason(decoding));
  const ini::DecodedFile& decoded = *decoding.file;
  if (!LooksLikeARegistryFile(decoded.text))
    return Status::Failed("no tiene el formato de un archivo del registro");
  return std::optional<LoadedFile>(
      LoadedFile{RegistryDocument::Parse(decoded.text), decoded.encoding});
}

// The registry file; nullopt when there is none. `key` names the key being opened in the message
// when the file cannot be read.
Result<std::optional<LoadedFile>> Load(const std::string& path, std::string_view key) {
  Result<std::optional<LoadedFile>> file = ReadRegistryFile(path);
  if (file.ok()) return file;
  return Status::Failed(CannotOpen(
      key, "no se puede leer el archivo " + path + " (" + file.status().message() + ")"));
}

// The file of `key`, which must exist.
Result<LoadedFile> LoadWithKey(const std::string& path, std::string_view key) {
  Result<std::optional<LoadedFile>> file = Load(path, key);
  if (!file.ok()) return file.status();
  if (!*file || !(*file)->document.HasKey(key)) return Status::Failed(CannotOpen(key, "no existe"));
  return std::move(*file.value());
}

// Why `what` cannot go into the file at `path`, whose encoding lacks some of its characters.
std::string Unencodable(std::string_view what, const std::string& path,
                        ini::FileEncoding encoding) {
  return std::string(what) + ": lleva caracteres que la codificación del archivo del registro " +
         path + " (" + std::string(ini::EncodingName(encoding)) + ") no admite.";
}

// Writes `document` back in the encoding the file had.
Status Store(const std::string& path, const RegistryDocument& document,
             ini::FileEncoding encoding) {
  const std::optional<std::string> bytes = ini::EncodeFile(document.ToText(), encoding);
  if (!bytes) {
    return Status::Failed("No se puede guardar el archivo del registro " + path +
                          ": su codificación (" + std::string(ini::EncodingName(encoding)) +
                          ") no admite todos los caracteres del texto.");
  }
  std::error_code failure;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, failure);
  if (failure) return Status::Failed(CannotSave(path, ini::FailureReason(failure)));
  const Status written =
      ini::LocalFileSystem().WriteFileAtomically(path, *bytes, ini::FileAccess::kShared);
  if (!written.ok()) return Status::Failed(CannotSave(path, written.message()));
  return Status::OK();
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

Result<RegistryData> Registry::GetRegistryData(RootKey root, std::string_view key,
                                               std::string_view value) const {
  const Result<std::string> key_path = KeyPath(root, key);
  if (!key_path.ok()) return key_path.status();
  const Result<LoadedFile> file = LoadWithKey(path_, *key_path);
  if (!file.ok()) return file.status();
  const std::optional<StoredValue> stored = file->document.GetValue(*key_path, value);
  if (stored) {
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
  }
  return Status::Failed(CannotRead(*key_path, value));
}

Status Registry::SetRegistryData(RootKey root, std::string_view key, std::string_view value,
                                 RegDataType type, const RegistryData& data) {
  return SetRegistryValues(root, key, {{std::string(value), type, data}});
}

Status Registry::SetRegistryValues(RootKey root, std::string_view key,
                                   const std::vector<RegistryWrite>& writes) {
  const Result<std::string> key_path = KeyPath(root, key);
  if (!key_path.ok()) return key_path.status();
  Result<std::optional<LoadedFile>> loaded = Load(path_, *key_path);
  if (!loaded.ok()) return loaded.status();
  LoadedFile file = std::move(loaded.value()).value_or(LoadedFile());
  RegistryDocument& document = file.document;
  if (!document.HasKey(*key_path) && !ini::CanEncode(*key_path, file.encoding)) {
    return Status::Failed(Unencodable(
        "No se puede crear la clave del registro \"" + *key_path + "\"", path_, file.encoding));
  }
  // Every value is checked before the file changes: a refusal leaves it as it was.
  for (const RegistryWrite& write : writes) {
    const std::optional<ValueType> stored_type =
        TypeToStore(write.type, document.GetValue(*key_path, write.value));
    if (!stored_type || !IsWritableValueName(write.value) || *key_path == RootName(root)) {
      return Status::Failed(CannotWrite(*key_path, write.value));
    }
    StoredValue stored{*stored_type, {}, 0};
    if (*stored_type == ValueType::kDword) {
      const Result<std::int32_t> number = write.data.ToInteger();
      if (!number.ok()) return Status::Failed(CannotWrite(*key_path, write.value));
      stored.dword = static_cast<std::uint32_t>(*number);
    } else {
      stored.content = write.data.ToText();
    }
    if (!ini::CanEncode(FormatValueLine(write.value, stored), file.encoding)) {
      return Status::Failed(Unencodable(WriteOf(*key_path, write.value), path_, file.encoding));
    }
    document.SetValue(*key_path, write.value, stored);
  }
  return Store(path_, document, file.encoding);
}

Result<std::vector<std::string>> Registry::SubkeyNames(RootKey root, std::string_view key) const {
  const Result<std::string> key_path = KeyPath(root, key);
  if (!key_path.ok()) return key_path.status();
  const Result<std::optional<LoadedFile>> file = Load(path_, *key_path);
  if (!file.ok()) return file.status();
  std::vector<std::string> names =
      *file ? (*file)->document.SubkeyNames(*key_path) : std::vector<std::string>();
  // A key with subkeys exists; only one without needs the look for a section of its own.
  if (names.empty() && (!*file || !(*file)->document.HasKey(*key_path)))
    return Status::Failed(CannotOpen(*key_path, "no existe"));
  return names;
}

Status Registry::CheckReadable() const {
  const Result<std::optional<LoadedFile>> file = ReadRegistryFile(path_);
  if (!file.ok()) {
    return Status::Failed("No se puede leer el archivo del registro " + path_ + ": " +
                          file.status().message() + ".");
  }
  if (!*file) {
    return Status::Failed("No se puede leer el archivo del registro " + path_ + ": no existe.");
  }
  return Status::OK();
}

Status Registry::DeleteKey(RootKey root, std::string_view key) {
  const Result<std::string> key_path = KeyPath(root, key);
  if (!key_path.ok()) return key_path.status();
  if (*key_path == RootName(root)) {
    return Status::Failed("No se puede eliminar la clave raíz del registro \"" + *key_path + "\".");
  }
  Result<LoadedFile> file = LoadWithKey(path_, *key_path);
  if (!file.ok()) return file.status();
  file.value().document.DeleteKey(*key_path);
  return Store(path_, file->document, file->encoding);
}

std::string RegistryPathFromEnvironment() {
  const char* named = std::getenv("TARV_REGISTRY");
  return named != nullptr && *named != '\0' ? named : kDefaultPath;
}

}  // namespace tarv::registry
