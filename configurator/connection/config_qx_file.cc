#include "configurator/connection/config_qx_file.h"

#include "platform/ini/failure_reason.h"

namespace tarv::connection {
namespace {

constexpr std::string_view kSection = "CONEXION";

}  // namespace

ConfigQxFile::ConfigQxFile(ini::FileSystem& files, const std::string& program_folder)
    : file_(files, program_folder + "/ConfigQX.ini") {}

std::optional<LastLogin> ConfigQxFile::ReadOrCreate() {
  if (!file_.Exists()) {
    Write(LastLogin{});
    return std::nullopt;
  }
  const ini::IniDocument document = file_.Read();
  const LastLogin defaults;
  return LastLogin{document.GetString(kSection, "USUARIO", defaults.usuario),
                   document.GetInteger(kSection, "CONEXION", defaults.conexion)};
}

void ConfigQxFile::Write(const LastLogin& login) {
  ini::IniDocument document = file_.Read();
  document.SetString(kSection, "USUARIO", login.usuario);
  document.SetInteger(kSection, "CONEXION", login.conexion);
  file_.Write(document);
}

std::string ConfigQxFile::FailureMessage(const std::system_error& failure) const {
  return "No se puede usar el archivo " + file_.path() + ": " + ini::FailureReason(failure.code()) +
         ".";
}

}  // namespace tarv::connection
