// The "Parámetros generales" page of the configurator's main window.
#pragma once

#include <QWidget>
#include <filesystem>

#include "configurator/settings/param_generales.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace tarv::settings {

class CustomerTypeGrid;

// A thin page over ParamGenerales, embedded in the main window's page host. Each showing reloads
// it; close() returns false when the page refuses to close (its question answered No).
class TfmParamGenerales : public QWidget {
 public:
  // `company` is the company connection the login opened; it and the others must outlive the page.
  // `platform` sends the connection test; `program_folder` is the configurator's own folder.
  TfmParamGenerales(fb::Attachment& company, desktop::MessageBoxes& boxes,
                    https::HttpsClient& platform, std::filesystem::path program_folder,
                    QWidget* parent = nullptr);
  ~TfmParamGenerales() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildGeneralTab();
  QWidget* BuildClientesTab();
  QWidget* BuildConexionesTab();
  // Shows what the controller holds.
  void ShowFields();
  // Leaving the series chooser: a change of the stored series is noticed.
  void LeaveSerie();
  void GenerarArchivo();

  desktop::MessageBoxes& boxes_;
  ParamGenerales page_;
  QTabWidget* tabs_ = nullptr;
  QComboBox* dbc_serie_ = nullptr;
  QLineEdit* e_num_reg_ = nullptr;
  QRadioButton* todos_ = nullptr;
  QRadioButton* agrupados_ = nullptr;
  CustomerTypeGrid* grid_ = nullptr;
  QLineEdit* e_path_conexion_ = nullptr;
  QLineEdit* e_key_ = nullptr;
  QLineEdit* e_url_webservice_ = nullptr;
};

}  // namespace tarv::settings
