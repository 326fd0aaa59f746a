// The settings page's grid of customer types.
#pragma once

#include <QTableView>

#include "configurator/settings/param_generales.h"

namespace tarv::settings {

class CustomerTypeModel;

// One column, "Tipo de clientes", over the page's customer-type list. Each cell is chosen from the
// ERP's types; a choice is written at once. Insert, or Down on the last row, appends a row and
// opens its chooser; Ctrl+Delete deletes the current row; Escape drops an edit that could not be
// written.
class CustomerTypeGrid : public QTableView {
 public:
  // `page` must outlive the grid.
  CustomerTypeGrid(ParamGenerales& page, QWidget* parent = nullptr);
  ~CustomerTypeGrid() override;

  // Shows the list as the page holds it now, with its current row selected.
  void Reload();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  // Reloads once control is back in the event loop: for changes made while Qt is inside an editor's
  // or a selection's notification, which must not see the rows change under them.
  void ReloadSoon();
  void AppendRow();

  ParamGenerales& page_;
  CustomerTypeModel* model_;
  bool reloading_ = false;
};

}  // namespace tarv::settings
