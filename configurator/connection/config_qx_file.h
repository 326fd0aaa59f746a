#pragma once

#include <optional>
#include <string>
#include <system_error>

#include "platform/ini/ini_file.h"

namespace tarv::connection {

// The last successful login, as ConfigQX.ini keeps it (section "CONEXION").
struct LastLogin {
  std::string usuario = "SYSDBA";  // "USUARIO": the user name as typed
  int conexion = 0;                // "CONEXION": position in the connection list, from 0

  bool operator==(const LastLogin&) const = default;
};

// ConfigQX.ini beside the program, shared by the configurator's and the wizard's login. Failures
// throw std::system_error (see ini::IniFile), whose code FailureMessage turns into a Spanish text.
class ConfigQxFile {
 public:
  // `files` must outlive this object.
  ConfigQxFile(ini::FileSystem& files, const std::string& program_folder);

  const std::string& path() const { return file_.path(); }

  // The last login, each key defaulting as LastLogin does; or nullopt when the file is missing,
  // after creating it with the defaults.
  std::optional<LastLogin> ReadOrCreate();

  // Rewrites both keys.
  void Write(const LastLogin& login);

  // The message shown when the file cannot be read or written: its path and the system's reason.
  std::string FailureMessage(const std::system_error& failure) const;

 private:
  ini::IniFile file_;
};

}  // namespace tarv::connection
