/*
 * Shows the viewer's log entries to a Qt view as a flat, read-only table. SetRows replaces the
 * whole list with a model reset, and each cell's text comes from the entry's field for its column.
 */
#include "configurator/log/log_table_model.h"

#include "platform/desktop/display_text.h"

namespace tarv::configurator {

void LogTableModel::SetRows(const std::vector<LogEntry>& rows) {
  // The reset brackets the copy, so attached views drop their rows and selection before the vector
  // changes.
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
  // Only display text is given; other roles, and a row past the list, get an empty value.
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
  const LogEntry& row = rows_[static_cast<std::size_t>(index.row())];
  switch (index.column()) {
    case kModulo:
      return desktop::DisplayText(row.modulo);
    case kMensaje:
      return desktop::DisplayText(row.mensaje);
    case kFechaHora:
      return desktop::DisplayText(row.fecha_hora);
    default:
      return {};
  }
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kModulo:
      return QStringLiteral("Módulo");
    case kMensaje:
      return QStringLiteral("Mensaje");
    case kFechaHora:
      return QStringLiteral("Fecha/Hora");
    default:
      return {};
  }
}

}  // namespace tarv::configurator
