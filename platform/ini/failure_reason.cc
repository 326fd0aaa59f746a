#include "platform/ini/failure_reason.h"

#include <cerrno>

namespace tarv::ini {

std::string FailureReason(const std::error_code& code) {
  switch (code.value()) {
    case EACCES:
    case EPERM:
      return "permiso denegado";
    case ENOENT:
      return "la carpeta o el archivo no existe";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case EISDIR:
      return "la ruta es una carpeta";
    case EROFS:
      return "el sistema de archivos es de solo lectura";
    case ENOSPC:
      return "no queda espacio en el disco";
    case EDQUOT:
      return "se agotó la cuota de disco";
    case EIO:
      return "error de entrada o salida del disco";
    default:
      return "error del sistema " + std::to_string(code.value());
  }
}

}  // namespace tarv::ini
