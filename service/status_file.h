// "log_conexion.txt": the outcome of the latest connect, beside the program.
#ifndef TARV_SERVICE_STATUS_FILE_H_
#define TARV_SERVICE_STATUS_FILE_H_

#include <string>
#include <string_view>

#include "platform/ini/file_system.h"
#include "platform/status/status.h"

namespace tarv::service {

// The connection-status file of the service, rewritten on every tick with one line.
class StatusFile {
 public:
  static constexpr const char* kFileName = "log_conexion.txt";

  // The file lives in `program_folder` on `files`, which must outlive this object.
  StatusFile(ini::FileSystem& files, std::string program_folder);

  // The line of a successful connect.
  static std::string Success();
  // The line of a failed connect with its error text: "Error al conectar base de datos.", a
  // carriage return, "Error: " and the error.
  static std::string Failure(std::string_view error);

  // Replaces the file with `line` and a line end, readable and writable by the service's user
  // alone. A failure's message names the file and the system's reason.
  Status Write(std::string_view line);

  const std::string& path() const { return path_; }

 private:
  ini::FileSystem& files_;
  std::string path_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_STATUS_FILE_H_
