#include "configurator/settings/conexion_ini_writer.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/text/utf8.h"

namespace tarv::settings {
namespace {

// The first character of `text` (a whole UTF-8 sequence), or "L" when `text` is empty.
std::string LocalOrRemote(const std::string& text) {
  if (text.empty()) return "L";
  std::size_t end = 0;
  utf8::Decode(text, end);
  return text.substr(0, end);
}

void MakeFolder(const std::string& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return;
  if (!std::filesystem::create_directory(folder, error) || error) {
    throw std::runtime_error("No existe y no se puede crear la siguiente ruta \r" + folder);
  }
}

}  // namespace

std::string ConexionIniPath(const std::string& folder) {
  return (std::filesystem::path(folder) / "Conexion.ini").string();
}

std::variant<ConexionIniChange, connection::ConexionFileError> PrepareConexionIni(
    const ini::FileSystem& files, const std::string& folder,
    const ServiceConnectionFields& fields) {
  connection::ConexionTextRead read = connection::ReadConexionText(files, ConexionIniPath(folder));
  if (!read.text && read.error.problem != connection::ConexionFileProblem::kMissing)
    return read.error;
  connection::ConexionText text = read.text.value_or(connection::ConexionText());
  const std::pair<const char*, std::string> keys[] = {
      {"PASSWD", fields.password},
      {"Usuario", fields.usuario},
      {"Servidor", fields.servidor},
      {"Datos", fields.carpeta_datos},
      {"TipoConexion", fields.protocolo},
      {"Empresa", fields.empresa},
      {"LR", LocalOrRemote(fields.conexion)},
  };
  connection::ConexionFileError error;
  for (const auto& [key, value] : keys) {
    if (!connection::SetConexionKey(text, key, value, error)) return error;
  }
  connection::ConexionBytes bytes = connection::EncodeConexionText(text);
  if (!bytes.bytes) return bytes.error;
  return ConexionIniChange{std::move(*bytes.bytes)};
}

std::optional<connection::ConexionFileError> GrabaIni(ini::FileSystem& files,
                                                      const std::string& folder,
                                                      const ConexionIniChange& change) {
  MakeFolder(folder);
  try {
    files.WriteFileAtomically(ConexionIniPath(folder), change.bytes, ini::FileAccess::kOwnerOnly);
    return std::nullopt;
  } catch (const std::system_error& failure) {
    return connection::SystemFailure(failure.code());
  }
}

}  // namespace tarv::settings
