/*
 * Reads and writes the last login in the CONEXION section of ConfigQX.ini through ini::IniFile. A
 * missing file is created by writing the defaults. Write reads the whole document first and sets
 * only the two keys, so other keys and sections are kept. Told rewraps every file failure with the
 * path and the ini error code.
 */
#include "configurator/connection/config_qx_file.h"

#include "platform/ini/failure_reason.h"

namespace tarv::connection {
namespace {

constexpr std::string_view kSection = "CONEXION";

}  // namespace

ConfigQxFile::ConfigQxFile(ini::FileSystem& files, const std::string& program_folder)
    : file_(files, program_folder + "/ConfigQX.ini") {}

Status ConfigQxFile::Told(const Status& failure) const {
  return Status(failure.kind(),
                "No se puede usar el archivo " + file_.path() + ": " + failure.message() + ".")
      .WithDetail(ini::ErrorCodeOf(failure));
}

Result<std::optional<LastLogin>> ConfigQxFile::ReadOrCreate() {
  if (!file_.Exists()) {
    // Creation goes through Write, which reads the file first, so it works only if file_.Read()
    // yields a document while the file is missing. Nullopt rather than the defaults tells the
    // caller that the file is new.
    if (Status written = Write(LastLogin{}); !written.ok()) return written;
    return std::optional<LastLogin>();
  }
  const Result<ini::IniDocument> document = file_.Read();
  if (!document.ok()) return Told(document.status());
  const LastLogin defaults;
  // A missing key falls back to LastLogin's own defaults: USUARIO "SYSDBA" and CONEXION 0.
  return std::optional<LastLogin>(
      LastLogin{document->GetString(kSection, "USUARIO", defaults.usuario),
                document->GetInteger(kSection, "CONEXION", defaults.conexion)});
}

Status ConfigQxFile::Write(const LastLogin& login) {
  Result<ini::IniDocument> document = file_.Read();
  if (!document.ok()) return Told(document.status());
  document.value().SetString(kSection, "USUARIO", login.usuario);
  document.value().SetInteger(kSection, "CONEXION", login.conexion);
  if (Status written = file_.Write(*document); !written.ok()) return Told(written);
  return Status::OK();
}

}  // namespace tarv::connection
