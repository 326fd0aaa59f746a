#pragma once

#include <QWidget>

#include "configurator/log/log_viewer.h"

class QTableView;

namespace tarv::desktop {
class MessageBoxes;
}

namespace tarv::configurator {

class LogTableModel;

// TfmLog, the work page "Visor de eventos": the rows of the product's log, newest first, with the
// first 80 characters of each text; a double-click (or Enter) on a row shows its whole text in the
// window "Mensaje ". The page reads the rows afresh each time it is shown and on "Actualizar
// eventos"; it always lets itself be closed, ending its transaction.
class TfmLog : public QWidget {
 public:
  // `company` and `boxes` must outlive the page. Failures of the database show as error boxes.
  TfmLog(fb::Attachment& company, desktop::MessageBoxes& boxes, QWidget* parent = nullptr);

 protected:
  // FormShow: reads the rows in a new transaction.
  void showEvent(QShowEvent* event) override;
  // FormCloseQuery: accepts the close and ends the transaction.
  void closeEvent(QCloseEvent* event) override;

 private:
  // "Actualizar eventos": reads the rows again in the running transaction.
  void ActualizarEventos();
  // wwdbgRegistrosDblClick: the whole text of `row` in the window "Mensaje ", modally.
  void MostrarMensajeCompleto(int row);
  // Shows the rows of `viewer_` after a read of them; a failed `read` becomes an error box.
  void Refresh(const Status& read);

  LogViewer viewer_;
  desktop::MessageBoxes& boxes_;
  LogTableModel* model_;
  QTableView* grid_;
};

}  // namespace tarv::configurator
