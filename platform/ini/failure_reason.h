#pragma once

#include <string>
#include <system_error>

namespace tarv::ini {

// Why a file operation failed, in Spanish words for a person (e.g. "permiso denegado"), whatever
// the process locale. `code` is a system error (errno value) as FileSystem reports it.
std::string FailureReason(const std::error_code& code);

}  // namespace tarv::ini
