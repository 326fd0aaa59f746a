/*
 * Turns the reading of Conexion.ini into the service's connect-error texts. The file's keys pass
 * through unchanged. Each problem that connection::ProblemOf reports becomes a kFailed status
 * naming the path. A file the service cannot read names the account the process runs as.
 */
#include "service/database/conexion_file.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace tarv::service {
namespace {

constexpr std::string_view kCheckItExists =
    "Verifique que exista el archivo Conexion.ini en la siguiente ruta: ";

// The name of the account this process runs as (the service's user under systemd), or its number.
std::string ProcessUser() {
  const uid_t uid = geteuid();
  // sysconf returns -1 when the system sets no limit; the buffer then falls back to 16384 bytes.
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with `found` null when the account has no entry; the uid's number is used
  // then.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->pw_name;
  return std::to_string(uid);
}

}  // namespace

Result<connection::ConexionIni> ReadConexionFile(const ini::FileSystem& files,
                                                 const std::string& path) {
  Result<connection::ConexionIni> read = connection::ReadConexionIni(files, path);
  if (read.ok()) return read;
  switch (connection::ProblemOf(read.status())) {
    case connection::ConexionFileProblem::kMissing:
      return Status::Failed(std::string(kCheckItExists) + path);
    case connection::ConexionFileProblem::kNoAccess:
      return Status::Failed(
          "El usuario del servicio, " + ProcessUser() +
          ", no puede leer el archivo Conexion.ini en la siguiente ruta: " + path +
          ". Ejecute de nuevo instalar.sh para que ese usuario pueda leerlo.");
    // Any other problem keeps the read's own message, in parentheses after the path.
    default:
      return Status::Failed(std::string(kCheckItExists) + path + " (" + read.status().message() +
                            ")");
  }
}

}  // namespace tarv::service
