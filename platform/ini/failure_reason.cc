/*
 * Gives file errors a Spanish reason for a person. FileProblem has its own error category, so it
 * can travel in a std::error_code beside errno values. FailureReason chooses the text by category
 * and value. FileFailure wraps that text and the code in a Status, and ErrorCodeOf gets the code
 * back out.
 */
#include "platform/ini/failure_reason.h"

#include <cerrno>

namespace tarv::ini {

namespace {

class FileProblemCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "tarv.file"; }
  // These English texts answer std::error_code::message(); the Spanish ones for people come from
  // FailureReason.
  std::string message(int value) const override {
    switch (static_cast<FileProblem>(value)) {
      case FileProblem::kNotRegular:
        return "not a regular file";
      case FileProblem::kTooLarge:
        return "file too large";
    }
    return "file problem " + std::to_string(value);
  }
};

const std::error_category& FileProblems() {
  // Categories compare by identity, so every FileProblem code must refer to this one
  // function-local instance.
  static const FileProblemCategory category;
  return category;
}

}  // namespace

std::error_code make_error_code(FileProblem problem) {
  return {static_cast<int>(problem), FileProblems()};
}

std::string FailureReason(const std::error_code& code) {
  if (code.category() == FileProblems()) {
    switch (static_cast<FileProblem>(code.value())) {
      case FileProblem::kNotRegular:
        return "no es un archivo regular";
      case FileProblem::kTooLarge:
        return "el archivo es demasiado grande";
    }
  }
  // A code of any other category, or a FileProblem outside the enumerators, is matched by value
  // against the errno numbers. Unknown values show their number.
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

Status FileFailure(const std::error_code& code) {
  return Status::Failed(FailureReason(code)).WithDetail(code);
}

std::error_code ErrorCodeOf(const Status& failure) {
  const std::error_code* code = failure.detail<std::error_code>();
  // A Status without an error_code detail maps to std::errc::io_error, so callers always get a
  // code.
  return code != nullptr ? *code : std::make_error_code(std::errc::io_error);
}

}  // namespace tarv::ini
