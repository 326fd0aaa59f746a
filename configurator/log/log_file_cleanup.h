#pragma once

#include <string_view>

namespace tarv::desktop {
class MessageBoxes;
}

namespace tarv::configurator {

// The folder the cleanup offers first: where the service program is usually installed.
inline constexpr std::string_view kApiFolder = "/opt/Api_Tarv";

// Deletes the text log files that the REST server writes beside the service program: its start logs
// ("Log_Fecha_…") and its request traces ("Log_metodo_…"). Every other file stays, whatever the
// folder is called: the service's own files there ("puerto.txt", "log_conexion.txt", Conexion.ini)
// must survive.
class LogFileCleanup {
 public:
  // `boxes` must outlive the cleanup.
  explicit LogFileCleanup(desktop::MessageBoxes& boxes);

  // "Aceptar": asks whether to delete the log files of `folder`; on "Sí" deletes them (EliminaLog)
  // and reports how many went. On "No" nothing is deleted and nothing more is shown.
  void Eliminar(std::string_view folder);

  // Deletes, among the ".txt" files directly in `folder` (UTF-8, as typed), those whose name begins
  // with "Log_", and returns how many it deleted. A file that cannot be deleted is not counted and
  // not reported. When the folder holds no ".txt" file (or does not exist) it says so and returns
  // 0.
  int EliminaLog(std::string_view folder);

 private:
  desktop::MessageBoxes& boxes_;
};

}  // namespace tarv::configurator
