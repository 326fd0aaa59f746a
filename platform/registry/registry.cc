#include "platform/registry/registry.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/ini/failure_reason.h"
#include "platform/ini/local_file_system.h"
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
  return "No se puede abrir la clave del registro \"" + std::string(key) + "\": " + std::string(reason) + ".";
}

std::string CannotRead(std::string_view key, std::string_view value) {
  return "No se puede leer el valor \"" + std::string(value) + "\" de la clave del registro \"" + std::string(key) +
         "\".";
}

std::string CannotWrite(std::string_view key, std::string_view value) {
  return "No se puede escribir el valor \"" + std::string(value) + "\" en la clave del registro \"" +
         std::string(key) + "\".";
}

std::string CannotSave(std::string_view path, const std::error_code& code) {
  return "No se puede guardar el archivo del registro " + std::string(path) + ": " + ini::FailureReason(code) + ".";
}

// The whole path of `key` below `root`, as the file names it.
std::string KeyPath(RootKey root, std::string_view key) {
  const std::optional<std::string> below = NormalizeKeyPath(key);
  if (!below) throw RegistryError(CannotOpen(RootName(root) + "\\" + std::string(key), "el nombre no es válido"));
  return below->empty() ? RootName(root) : RootName(root) + "\\" + *below;
}

// The registry file's contents; nullopt when there is no file. `key` names the key being opened in
// the message when the file cannot be read.
std::optional<RegistryDocument> Load(const std::string& path, std::string_view key) {
  try {
    const std::optional<std::string> text = ini::LocalFileSystem().ReadFile(path);
    if (!text) return std::nullopt;
    return RegistryDocument::Parse(*text);
  } catch (const std::system_error& failure) {
    throw RegistryError(
        CannotOpen(key, "no se puede leer el archivo " + path + " (" + ini::FailureReason(failure.code()) + ")"));
  }
}

// The document of `key`, which must exist.
RegistryDocument LoadWithKey(const std::string& path, std::string_view key) {
  std::optional<RegistryDocument> document = Load(path, key);
  if (!document || !document->HasKey(key)) throw RegistryError(CannotOpen(key, "no existe"));
  return std::move(*document);
}

void Store(const std::string& path, const RegistryDocument& document) {
  std::error_code failure;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, failure);
  if (failure) throw RegistryError(CannotSave(path, failure));
  try {
    ini::LocalFileSystem().WriteFileAtomically(path, document.ToText(), ini::FileAccess::kShared);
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

RegistryData Registry::GetRegistryData(RootKey root, std::string_view key, std::string_view value) const {
  const std::string key_path = KeyPath(root, key);
  const std::optional<StoredValue> stored = LoadWithKey(path_, key_path).GetValue(key_path, value);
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

void Registry::SetRegistryData(RootKey root, std::string_view key, std::string_view value, RegDataType type,
                               const RegistryData& data) {
  const std::string key_path = KeyPath(root, key);
  RegistryDocument document = Load(path_, key_path).value_or(RegistryDocument());
  const std::optional<ValueType> stored_type = TypeToStore(type, document.GetValue(key_path, value));
  if (!stored_type || !IsWritableValueName(value) || key_path == RootName(root)) {
    throw RegistryError(CannotWrite(key_path, value));
  }
  StoredValue stored{*stored_type, {}, 0};
  if (*stored_type == ValueType::kDword) {
    try {
      stored.dword = static_cast<std::uint32_t>(data.ToInteger());
    } catch (const RegistryError&) {
      throw RegistryError(CannotWrite(key_path, value));
    }
  } else {
    stored.content = data.ToText();
  }
  document.SetValue(key_path, value, stored);
  Store(path_, document);
}

std::vector<std::string> Registry::SubkeyNames(RootKey root, std::string_view key) const {
  const std::string key_path = KeyPath(root, key);
  return LoadWithKey(path_, key_path).SubkeyNames(key_path);
}

void Registry::DeleteKey(RootKey root, std::string_view key) {
  const std::string key_path = KeyPath(root, key);
  if (key_path == RootName(root)) {
    throw RegistryError("No se puede eliminar la clave raíz del registro \"" + key_path + "\".");
  }
  RegistryDocument document = LoadWithKey(path_, key_path);
  document.DeleteKey(key_path);
  Store(path_, document);
}

std::string RegistryPathFromEnvironment() {
  const char* named = std::getenv("TARV_REGISTRY");
  return named != nullptr && *named != '\0' ? named : kDefaultPath;
}

}  // namespace tarv::registry
