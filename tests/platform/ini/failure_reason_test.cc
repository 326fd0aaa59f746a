/*
 * Checks that FailureReason gives each error code its own Spanish words, and that FileFailure
 * wraps the same code into a failed Status. That Status carries those words as its message and the
 * code itself as its detail. The rows cover both FileProblem codes and several errno values, and
 * EACCES and EPERM share one reason.
 */
#include "platform/ini/failure_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tarv::ini {
namespace {

// Every row of the table of reasons, and one code that has no row of its own.
TEST(FailureReasonTest, EachCodeHasItsOwnWords) {
  // EBUSY stands for a code with no row of its own: its expected words are "error del sistema" and
  // its number, built with std::to_string so that the row holds whatever value the platform gives
  // EBUSY.
  const struct {
    std::error_code code;
    std::string reason;
  } rows[] = {
      {make_error_code(FileProblem::kNotRegular), "no es un archivo regular"},
      {make_error_code(FileProblem::kTooLarge), "el archivo es demasiado grande"},
      {{EACCES, std::generic_category()}, "permiso denegado"},
      {{EPERM, std::generic_category()}, "permiso denegado"},
      {{ENOENT, std::generic_category()}, "la carpeta o el archivo no existe"},
      {{ENOTDIR, std::generic_category()}, "una parte de la ruta no es una carpeta"},
      {{EISDIR, std::generic_category()}, "la ruta es una carpeta"},
      {{EROFS, std::generic_category()}, "el sistema de archivos es de solo lectura"},
      {{ENOSPC, std::generic_category()}, "no queda espacio en el disco"},
      {{EDQUOT, std::generic_category()}, "se agotó la cuota de disco"},
      {{EIO, std::generic_category()}, "error de entrada o salida del disco"},
      {{EBUSY, std::generic_category()}, "error del sistema " + std::to_string(EBUSY)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FailureReason(row.code), row.reason) << row.code.message();
    const Status failure = FileFailure(row.code);
    EXPECT_EQ(failure.kind(), Status::Kind::kFailed) << row.reason;
    EXPECT_EQ(failure.message(), row.reason);
    // ASSERT rather than EXPECT, because the next line dereferences the detail and must not run
    // when it is null.
    ASSERT_NE(failure.detail<std::error_code>(), nullptr) << row.reason;
    EXPECT_EQ(*failure.detail<std::error_code>(), row.code);
  }
}

}  // namespace
}  // namespace tarv::ini
