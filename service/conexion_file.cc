/*
 * Reads Conexion.ini through the given file system and turns it either into the connection keys or
 * into the Spanish error text the service shows when it cannot connect. If the read throws, the
 * error code picks the text: permission errors name the process's account, and any other error
 * appends the platform's reason. If the read succeeds, its outcome picks between parsing the file
 * and the texts for a missing, non-regular or oversized file.
 */
#include "service/conexion_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/ini/failure_reason.h"

namespace tarv::service {
namespace {

constexpr std::string_view kCheckItExists = "Verifique que exista el archivo Conexion.ini en la siguiente ruta: ";

// The name of the account this process runs as (the service's user under systemd), or its number.
std::string ProcessUser() {
  const uid_t uid = geteuid();
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no bound, and then 16384 bytes are used.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // If the lookup fails or finds no entry, the numeric id is returned instead, for example "1001".
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->pw_name;
  return std::to_string(uid);
}

std::string CheckItExists(const std::string& path, std::string_view reason) {
  return std::string(kCheckItExists) + path + " (" + std::string(reason) + ")";
}

}  // namespace

connection::ConexionIni ReadConexionIni(const ini::IniDocument& document) {
  static constexpr std::string_view kSection = "CONEXION";
  connection::ConexionIni ini;
  ini.lr = document.GetString(kSection, "LR");
  // SERVIDOR is read only when IsRemote judges the connection remote from LR, so LR must be read
  // first. Otherwise servidor keeps its default.
  if (connection::IsRemote(ini)) ini.servidor = document.GetString(kSection, "SERVIDOR");
  ini.empresa = document.GetString(kSection, "EMPRESA");
  ini.datos = document.GetString(kSection, "DATOS");
  ini.usuario = document.GetString(kSection, "USUARIO");
  ini.passwd = document.GetString(kSection, "PASSWD");
  return ini;
}

ConexionFile ReadConexionFile(const ini::FileSystem& files, const std::string& path) {
  ini::SmallFile file;
  try {
    file = files.ReadSmallFile(path, kConexionIniLimit);
  } catch (const std::system_error& failure) {
    const int code = failure.code().value();
    // EACCES and EPERM both mean the account lacks the right to read the file. The text names that
    // account and points to rerunning the installer.
    if (code == EACCES || code == EPERM) {
      return {std::nullopt, "El usuario del servicio, " + ProcessUser() +
                                ", no puede leer el archivo Conexion.ini en la siguiente ruta: " + path +
                                ". Ejecute de nuevo instalar.sh para que el archivo pase a ese usuario."};
    }
    return {std::nullopt, CheckItExists(path, ini::FailureReason(failure.code()))};
  }
  switch (file.outcome) {
    case ini::SmallFile::Outcome::kRead:
      return {ReadConexionIni(ini::IniDocument::Parse(file.contents)), ""};
    case ini::SmallFile::Outcome::kMissing:
      return {std::nullopt, std::string(kCheckItExists) + path};
    case ini::SmallFile::Outcome::kNotRegular:
      return {std::nullopt, CheckItExists(path, "no es un archivo común, sino una carpeta, una tubería o un dispositivo")};
    case ini::SmallFile::Outcome::kTooLarge:
      return {std::nullopt,
              CheckItExists(path, "el archivo mide más de " + std::to_string(kConexionIniLimit) + " bytes")};
  }
  // Reached only if outcome holds none of the four listed values. It gives the plain missing-file
  // text.
  return {std::nullopt, std::string(kCheckItExists) + path};
}

}  // namespace tarv::service
