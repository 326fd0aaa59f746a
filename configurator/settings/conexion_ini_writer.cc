#include "configurator/settings/conexion_ini_writer.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/text/utf8.h"
#include "platform/ini/ini_file.h"
#include "platform/ini/local_file_system.h"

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

void GrabaIni(const std::string& folder, const ServiceConnectionFields& fields) {
  static constexpr std::string_view kSection = "CONEXION";
  MakeFolder(folder);
  ini::LocalFileSystem files;
  ini::IniFile file(files, (std::filesystem::path(folder) / "Conexion.ini").string(), ini::FileAccess::kOwnerOnly);
  ini::IniDocument document = file.Read();
  document.SetString(kSection, "PASSWD", fields.password);
  document.SetString(kSection, "Usuario", fields.usuario);
  document.SetString(kSection, "Servidor", fields.servidor);
  document.SetString(kSection, "Datos", fields.carpeta_datos);
  document.SetString(kSection, "TipoConexion", fields.protocolo);
  document.SetString(kSection, "Empresa", fields.empresa);
  document.SetString(kSection, "LR", LocalOrRemote(fields.conexion));
  file.Write(document);
}

}  // namespace tarv::settings
