/*
 * Reads a report file's text, parses it as XML and splits the description attribute of the root
 * element into lines. Each failure is turned into a Status with a Spanish reason.
 */
#include "configurator/reports/report_file.h"

#include <optional>
#include <system_error>

#include "platform/ini/failure_reason.h"
#include "platform/ini/local_file_system.h"
#include "platform/ini/text_lines.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"

namespace tarv::reports {
namespace {

constexpr std::string_view kDescriptionAttribute = "ReportOptions.Description.Text";
constexpr const char* kNotXml = "el archivo no es XML válido";

}  // namespace

Result<std::vector<std::string>> ReadReportDescription(const std::filesystem::path& path) {
  const Result<std::optional<std::string>> contents =
      ini::LocalFileSystem().ReadFile(path.string());
  if (!contents.ok()) return contents.status();
  // ReadFile gives no contents for a missing file. That case becomes the file system's "not found"
  // failure, so its message reads like any other read failure.
  if (!*contents)
    return ini::FileFailure(std::make_error_code(std::errc::no_such_file_or_directory));

  xml::Document report;
  try {
    report.SetText(**contents);
  } catch (const xml::XmlError&) {
    return Status::Failed(kNotXml);
  }
  // Text that parses but has no root element is refused the same way as malformed text.
  if (!report.HasRoot()) return Status::Failed(kNotXml);
  return ini::TextLines::Parse(report.RootAttribute(kDescriptionAttribute)).Texts();
}

}  // namespace tarv::reports
