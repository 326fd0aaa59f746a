#pragma once

#include <QDialog>

#include "configurator/reports/report_centre.h"

class QAction;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tarv::reports {

// The report centre window "Reportes": the list of report files with its pop-up menu
// ("Actualizar Lista", "Vista Previa", "Eliminar Reporte"; opened also by Shift+F10; F5 and the
// Delete key also reach the first and the last), the selected report's description, and the
// buttons "Modificar" and "Crear Nuevo". Each time it is shown it lists the reports anew. All
// behaviour is ReportCentre's.
class TfmReportes : public QDialog {
 public:
  // `program_folder` is the folder of the running program. Keeps a reference to `boxes`.
  TfmReportes(const std::filesystem::path& program_folder, desktop::MessageBoxes& boxes,
              QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Runs a command of the centre, then shows its state.
  void Run(void (ReportCentre::*command)());
  // The list's selection changed: tells the centre, then shows its state.
  void SelectionChanged();
  // Shows the centre's list, when `with_list`, its description and which commands are enabled.
  void ShowState(bool with_list);

  ReportCentre centre_;
  QListWidget* list_;            // ListView1
  QPlainTextEdit* description_;  // the description memo
  QPushButton* modify_;          // Button1, "Modificar"
  QAction* preview_;             // VistaPrevia1
  QAction* remove_;              // BorrarReportes1
};

}  // namespace tarv::reports
