#pragma once

#include <string>
#include <system_error>

#include "platform/status/status.h"

namespace tarv::ini {

// What is wrong with a file that the system itself would read: reasons of this layer's own to
// refuse it.
enum class FileProblem {
  kNotRegular = 1,  // a FIFO, a device or a socket, not a file
  kTooLarge,        // more than the reader accepts
};
std::error_code make_error_code(FileProblem problem);

// Why a file operation failed, in Spanish words for a person (e.g. "permiso denegado"), whatever
// the process locale. `code` is a system error (errno value) or a FileProblem, as FileSystem
// reports it.
std::string FailureReason(const std::error_code& code);

// The failure of a file operation that ended with `code` (a system error or a FileProblem): kind
// kFailed, FailureReason(code) as its message and `code` as its detail. The message names no path
// (the caller names the file) and never holds a file's contents.
Status FileFailure(const std::error_code& code);

// The error code that the FileFailure `failure` carries; an I/O error for any other failure.
std::error_code ErrorCodeOf(const Status& failure);

}  // namespace tarv::ini

template <>
struct std::is_error_code_enum<tarv::ini::FileProblem> : std::true_type {};
