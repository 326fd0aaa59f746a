#include "service/status_file.h"

#include <utility>

namespace tarv::service {

StatusFile::StatusFile(ini::FileSystem& files, std::string program_folder)
    : files_(files), path_(std::move(program_folder) + "/" + kFileName) {}

std::string StatusFile::Success() { return "Conexion exitosa."; }

std::string StatusFile::Failure(std::string_view error) {
  return "Error al conectar base de datos.\rError: " + std::string(error);
}

void StatusFile::Write(std::string_view line) {
  // It names the company database and its server: for the service's user alone.
  files_.WriteFileAtomically(path_, std::string(line) + "\n", ini::FileAccess::kOwnerOnly);
}

}  // namespace tarv::service
