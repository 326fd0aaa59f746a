#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/status/result.h"

namespace tarv::reports {

// Reads the description of the report file at `path`: its lines, without their line ends. A
// report file is an XML document whose root element holds the description in its attribute
// "ReportOptions.Description.Text", lines separated by CR LF (or LF); a file without it has no
// description. A file that cannot be read or is not XML gives a failure of kind kFailed whose
// message is a Spanish reason: why the file could not be read (e.g. "permiso denegado"; the file
// system's failure, see ini::FileFailure), or "el archivo no es XML válido". The file is parsed as
// UTF-8 without reading any DTD or expanding any entity.
Result<std::vector<std::string>> ReadReportDescription(const std::filesystem::path& path);

}  // namespace tarv::reports
