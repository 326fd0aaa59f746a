/*
 * Keeps the state of the report window: the listed report files, the selected name and its
 * description. ListarReportes rescans the folder and clears the selection. SelectItem and
 * DeselectItem follow the list's selection, and EliminarReporte deletes through ReportPath and
 * then lists again. Names that are read or deleted go through ReportPath first, so only plain file
 * names inside folder_ are touched.
 */
#include "configurator/reports/report_centre.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "configurator/reports/report_file.h"
#include "platform/registry/name_case.h"
#include "platform/status/result.h"

namespace tarv::reports {
namespace {

constexpr std::string_view kReportExtension = ".FR3";  // compared upper-cased

// Report names in the list's order: without regard to case, then byte for byte.
bool ListedBefore(const std::string& a, const std::string& b) {
  const std::string folded_a = registry::FoldCase(a);
  const std::string folded_b = registry::FoldCase(b);
  // Example: "a.fr3" and "A.FR3" fold alike, so byte order puts "A.FR3" first. "b.fr3" still comes
  // before "C.FR3" because their folded forms differ.
  return folded_a != folded_b ? folded_a < folded_b : a < b;
}

}  // namespace

ReportCentre::ReportCentre(const std::filesystem::path& program_folder,
                           desktop::MessageBoxes& boxes)
    : boxes_(boxes), folder_(program_folder / "Reportes") {}

void ReportCentre::ListarReportes() {
  DeselectItem();
  reports_.clear();
  std::error_code error;  // a missing or unreadable folder lists nothing
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    std::error_code ignored;
    // The extension is matched on the folded name, so "x.fr3" and "X.Fr3" are both listed. Folders
    // and other files are skipped, and an entry whose type cannot be read counts as not a file.
    if (entry.is_regular_file(ignored) && registry::FoldCase(name).ends_with(kReportExtension)) {
      reports_.push_back(name);
    }
  }
  std::sort(reports_.begin(), reports_.end(), ListedBefore);
}

void ReportCentre::SelectItem(const std::string& name) {
  // The name stays selected and its commands stay enabled even when its description cannot be read
  // below.
  selected_ = name;
  report_selected_ = true;
  description_.clear();
  const std::optional<std::filesystem::path> path = ReportPath(name);
  Result<std::vector<std::string>> read =
      path ? ReadReportDescription(*path)
           : Status::Failed("no es un archivo de la carpeta Reportes");
  if (!read.ok()) {
    boxes_.Error("No fue posible cargar el reporte \"" + name + "\": " + read.status().message() +
                 ".");
    return;
  }
  description_ = std::move(read).value();
}

void ReportCentre::DeselectItem() {
  selected_.clear();
  report_selected_ = false;
  description_.clear();
}

void ReportCentre::ReportEngineCommand() {
  boxes_.Information("Esta función no está disponible en esta versión.");
}

void ReportCentre::EliminarReporte() {
  if (!report_selected_) return;
  if (!boxes_.Confirm("Esta seguro que desea eliminar el reporte seleccionado?")) return;
  // unlink, like the system's file deletion, removes a file or a link but never a folder.
  if (const std::optional<std::filesystem::path> path = ReportPath(selected_))
    ::unlink(path->c_str());
  // Lists again whether or not unlink worked; ListarReportes also clears the selection.
  ListarReportes();
}

std::optional<std::filesystem::path> ReportCentre::ReportPath(const std::string& name) const {
  // Built with an explicit length of 3 so the NUL is part of the set; a plain literal would stop
  // at it.
  constexpr std::string_view kSeparatorsAndNul("/\\\0", 3);
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(kSeparatorsAndNul) != std::string::npos) {
    return std::nullopt;
  }
  return folder_ / name;
}

}  // namespace tarv::reports
