/*
 * Turns the service-connection fields into Conexion.ini in two stages. PrepareConexionIni reads
 * any existing file, sets the seven CONEXION keys and encodes the whole result in memory. GrabaIni
 * then writes those bytes in one atomic replace. CrearCarpeta runs between the two, so a file that
 * cannot take the values is known before any folder or file is touched.
 */
#include "configurator/settings/conexion_ini_writer.h"

#include <filesystem>
#include <system_error>

#include "platform/ini/failure_reason.h"

#include "platform/text/utf8.h"

namespace tarv::settings {
namespace {

// The first character of `text` (a whole UTF-8 sequence), or "L" when `text` is empty.
std::string LocalOrRemote(const std::string& text) {
  if (text.empty()) return "L";
  std::size_t end = 0;
  // Decode moves `end` past the first UTF-8 sequence, so "R (REMOTA)" gives "R" and a leading
  // two-byte letter keeps both of its bytes.
  utf8::Decode(text, end);
  return text.substr(0, end);
}

}  // namespace

Status CrearCarpeta(const std::string& folder) {
  std::error_code error;
  // The error_code overloads do not throw; a folder whose state cannot be read counts as not a
  // directory and falls through to creation.
  if (std::filesystem::is_directory(folder, error)) return Status::OK();
  // Only the last level is made; a missing parent makes create_directory fail.
  if (!std::filesystem::create_directory(folder, error) || error) {
    return Status::Failed("No existe y no se puede crear la siguiente ruta \r" + folder);
  }
  return Status::OK();
}

std::string ConexionIniPath(const std::string& folder) {
  return (std::filesystem::path(folder) / "Conexion.ini").string();
}

Result<ConexionIniChange> PrepareConexionIni(const ini::FileSystem& files,
                                             const std::string& folder,
                                             const ServiceConnectionFields& fields) {
  Result<connection::ConexionText> read =
      connection::ReadConexionText(files, ConexionIniPath(folder));
  // A missing file is no failure: the keys then go into empty text, which yields a file holding
  // just the section.
  if (!read.ok() &&
      connection::ProblemOf(read.status()) != connection::ConexionFileProblem::kMissing)
    return read.status();
  connection::ConexionText text = read.ok() ? std::move(read).value() : connection::ConexionText();
  const std::pair<const char*, std::string> keys[] = {
      {"PASSWD", fields.password},
      {"Usuario", fields.usuario},
      {"Servidor", fields.servidor},
      {"Datos", fields.carpeta_datos},
      {"TipoConexion", fields.protocolo},
      {"Empresa", fields.empresa},
      {"LR", LocalOrRemote(fields.conexion)},
  };
  for (const auto& [key, value] : keys) {
    if (Status set = connection::SetConexionKey(text, key, value); !set.ok()) return set;
  }
  Result<std::string> bytes = connection::EncodeConexionText(text);
  if (!bytes.ok()) return bytes.status();
  return ConexionIniChange{std::move(bytes).value()};
}

Status GrabaIni(ini::FileSystem& files, const std::string& folder,
                const ConexionIniChange& change) {
  const Status written =
      files.WriteFileAtomically(ConexionIniPath(folder), change.bytes, ini::FileAccess::kOwnerOnly);
  if (written.ok()) return written;
  return connection::ConexionFailure(connection::SystemFailure(ini::ErrorCodeOf(written)));
}

}  // namespace tarv::settings
