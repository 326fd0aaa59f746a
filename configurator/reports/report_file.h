#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarv::reports {

// The description of a report file, or why it could not be read.
struct ReportDescription {
  std::string failure;             // empty when the file was read; else a Spanish reason
  std::vector<std::string> lines;  // the description's lines, without their line ends
};

// Reads the description of the report file at `path`. A report file is an XML document whose root
// element holds the description in its attribute "ReportOptions.Description.Text", lines separated by
// CR LF (or LF); a file without it has no description. The failure reason says whether the file
// could not be read (e.g. "permiso denegado") or is not XML ("el archivo no es XML válido"). The file
// is parsed as UTF-8 without reading any DTD or expanding any entity.
ReportDescription ReadReportDescription(const std::filesystem::path& path);

}  // namespace tarv::reports
