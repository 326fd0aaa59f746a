#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/message_boxes.h"

namespace tarv::reports {

// The report centre's behaviour (the window TfmReportes shows it): the report files (".fr3") of the
// folder "Reportes" beside the program, the description of the one selected, and its commands.
//
// "Actualizar Lista" and "Crear Nuevo" are always enabled; "Modificar", "Vista Previa" and
// "Eliminar Reporte" only while a report is selected. The report engine that previews, designs and
// creates reports is not part of this version: those three commands only say so.
class ReportCentre {
 public:
  // `program_folder` is the folder of the running program. Keeps a reference to `boxes`.
  ReportCentre(const std::filesystem::path& program_folder, desktop::MessageBoxes& boxes);

  // ListarReportes (also on showing the window and on "Actualizar Lista"): lists the names of the
  // report files, sorted without regard to case; a folder without any, or no folder, lists nothing.
  // Leaves no report selected.
  void ListarReportes();

  // A row of the list selected: `name` becomes the selected report, its commands are enabled and
  // its description is read. A file that cannot be read shows an error and leaves the description
  // empty; so does a name that is not a plain file name of the folder.
  void SelectItem(const std::string& name);

  // A row of the list no longer selected: no report is selected, its commands are disabled and the
  // description is emptied.
  void DeselectItem();

  // "Vista Previa", "Modificar" and "Crear Nuevo": shows "Esta función no está disponible en esta
  // versión." and does nothing else.
  void ReportEngineCommand();

  // "Eliminar Reporte": asks "Esta seguro que desea eliminar el reporte seleccionado?"; on "Sí"
  // deletes the selected report's file and lists the reports again. A name that is not a plain file
  // name of the folder is never deleted; a failed delete shows no message. Nothing happens while no
  // report is selected.
  void EliminarReporte();

  // The listed report names.
  const std::vector<std::string>& reports() const { return reports_; }
  // The selected report's name (REPORTE); empty while none is selected.
  const std::string& selected() const { return selected_; }
  // True while "Modificar", "Vista Previa" and "Eliminar Reporte" are enabled.
  bool report_selected() const { return report_selected_; }
  // The selected report's description, one entry per line.
  const std::vector<std::string>& description() const { return description_; }

 private:
  // The file of report `name` in the folder; nothing when `name` is not a plain file name (it is
  // empty, ".", "..", or holds a path separator or a NUL).
  std::optional<std::filesystem::path> ReportPath(const std::string& name) const;

  desktop::MessageBoxes& boxes_;
  std::filesystem::path folder_;  // WPath + "/Reportes"
  std::vector<std::string> reports_;
  std::string selected_;
  bool report_selected_ = false;
  std::vector<std::string> description_;
};

}  // namespace tarv::reports
