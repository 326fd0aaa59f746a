#include "service/status_file.h"

#include <utility>

namespace tarv::service {

StatusFile::StatusFile(ini::FileSystem& files, std::string program_folder)
    : files_(files), path_(std::move(program_folder) + "/" + kFileName) {}

std::string StatusFile::Success() { return "Conexion exitosa."; }

std::string StatusFile::Failure(std::string_view error) {
  return "Error al conectar base de datos.\rError: " + std::string(error);
}

Status StatusFile::Write(std::string_view line) {
  // It names the company database and its server: for the service's user alone.
  return files_.WriteFileAtomically(path_, std::string(line) + "\n", ini::FileAccess::kOwnerOnly)
      .WithPrefix("No se puede escribir el archivo " + path_ + ": ");
}

}  // namespace tarv::service
