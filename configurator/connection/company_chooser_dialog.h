#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "configurator/connection/company_chooser.h"

class QDialogButtonBox;
class QKeyEvent;
class QTableWidget;

namespace tarv::connection {

// The company chooser "Seleccionar empresa": a modal window with the companies in one column
// (NOMBRE_CORTO), "Aceptar" and "Cancelar". Enter accepts the current row; a typed character moves
// to the first company starting with it; Escape and the title bar's close button cancel.
class CompanyChooserDialog : public QDialog, public CompanyChooser {
 public:
  explicit CompanyChooserDialog(QWidget* parent = nullptr);

  std::string Choose(const std::vector<std::string>& companies) override;

 private:
  // Lets the grid and the buttons act while a choice is under way only.
  void SetChoosing(bool choosing);
  void ShowCurrent();
  void AcceptCurrent();
  // Handles Enter and typed characters in the grid; false for every other key.
  bool HandleGridKey(const QKeyEvent& key);

  QTableWidget* grid_;
  QDialogButtonBox* buttons_;
  std::optional<CompanyChooserController> controller_;
  std::string chosen_;
};

}  // namespace tarv::connection
