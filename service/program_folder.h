// Where the running program lives.
#ifndef TARV_SERVICE_PROGRAM_FOLDER_H_
#define TARV_SERVICE_PROGRAM_FOLDER_H_

#include <filesystem>

namespace tarv::service {

// The absolute path of the running executable. Throws std::filesystem::filesystem_error when the
// system does not tell it.
std::filesystem::path ProgramPath();

// The folder of the running executable, without a trailing separator: where the service finds
// Conexion.ini and writes "log_conexion.txt".
std::filesystem::path ProgramFolder();

}  // namespace tarv::service

#endif  // TARV_SERVICE_PROGRAM_FOLDER_H_
