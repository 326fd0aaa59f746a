#pragma once

#include <string>
#include <system_error>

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

}  // namespace tarv::ini

template <>
struct std::is_error_code_enum<tarv::ini::FileProblem> : std::true_type {};
