#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "configurator/log/log_viewer.h"

namespace tarv::configurator {

// The log rows as a read-only table with the columns "Módulo", "Mensaje" and "Fecha/Hora".
class LogTableModel : public QAbstractTableModel {
 public:
  enum Column { kModulo, kMensaje, kFechaHora, kColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  // Shows `rows` in place of the rows shown so far.
  void SetRows(const std::vector<LogEntry>& rows);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<LogEntry> rows_;
};

}  // namespace tarv::configurator
