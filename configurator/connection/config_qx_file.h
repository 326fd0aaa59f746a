#pragma once

#include <optional>
#include <string>

#include "platform/ini/ini_file.h"
#include "platform/status/result.h"

namespace tarv::connection {

// The last successful login, as ConfigQX.ini keeps it (section "CONEXION").
struct LastLogin {
  std::string usuario = "SYSDBA";  // "USUARIO": the user name as typed
  int conexion = 0;                // "CONEXION": position in the connection list, from 0

  bool operator==(const LastLogin&) const = default;
};

// ConfigQX.ini beside the program, shared by the configurator's and the wizard's login. A failure
// keeps the file system's kind and error code (ini::FileFailure), and its message is the text a
// window shows: "No se puede usar el archivo " + the path + ": " + the system's reason + ".".
class ConfigQxFile {
 public:
  // `files` must outlive this object.
  ConfigQxFile(ini::FileSystem& files, const std::string& program_folder);

  const std::string& path() const { return file_.path(); }

  // The last login, each key defaulting as LastLogin does; or nullopt when the file is missing,
  // after creating it with the defaults.
  Result<std::optional<LastLogin>> ReadOrCreate();

  // Rewrites both keys.
  Status Write(const LastLogin& login);

 private:
  // `failure` of the file, told with the file's path.
  Status Told(const Status& failure) const;

  ini::IniFile file_;
};

}  // namespace tarv::connection
