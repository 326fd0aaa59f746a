#include "configurator/log/log_page.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <string>

#include "configurator/log/log_table_model.h"
#include "configurator/log/message_window.h"
#include "configurator/log/wrapping_text_delegate.h"
#include "platform/desktop/message_boxes.h"

namespace tarv::configurator {
namespace {

// Widths of the columns, in characters of the page's font.
constexpr int kModuloWidth = 20;
// The time column fits a whole "dd/mm/yyyy hh:nn:ss".
constexpr const char* kFechaHoraSample = "00/00/0000 00:00:00";

}  // namespace

TfmLog::TfmLog(fb::Attachment& company, desktop::MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent),
      viewer_(company),
      boxes_(boxes),
      model_(new LogTableModel(this)),
      grid_(new QTableView(this)) {
  setObjectName(QStringLiteral("fmLog"));

  auto* note = new QLabel(
      QStringLiteral("Nota: Para ver mensaje completo dar doble clic en registro."), this);
  auto* refresh = new QPushButton(QStringLiteral("&Actualizar eventos"), this);
  refresh->setObjectName(QStringLiteral("Button1"));
  connect(refresh, &QPushButton::clicked, this, [this] { ActualizarEventos(); });

  grid_->setObjectName(QStringLiteral("wwdbgRegistros"));
  grid_->setAccessibleName(QStringLiteral("Eventos"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid for "Actualizar eventos"; the arrow keys move between the rows.
  grid_->setTabKeyNavigation(false);
  grid_->setWordWrap(true);
  grid_->setAlternatingRowColors(true);
  grid_->verticalHeader()->hide();
  const QFontMetrics metrics = grid_->fontMetrics();
  grid_->verticalHeader()->setDefaultSectionSize(2 * metrics.lineSpacing() + 8);
  QHeaderView* titles = grid_->horizontalHeader();
  titles->setDefaultAlignment(Qt::AlignCenter);
  titles->setSectionResizeMode(LogTableModel::kMensaje, QHeaderView::Stretch);
  // The first 80 characters of a text fill the column's two lines, long words included.
  grid_->setItemDelegateForColumn(LogTableModel::kMensaje, new WrappingTextDelegate(grid_));
  grid_->setColumnWidth(LogTableModel::kModulo, kModuloWidth * metrics.averageCharWidth());
  grid_->setColumnWidth(LogTableModel::kFechaHora,
                        metrics.horizontalAdvance(QLatin1String(kFechaHoraSample)) + 16);
  connect(grid_, &QTableView::activated, this,
          [this](const QModelIndex& index) { MostrarMensajeCompleto(index.row()); });

  auto* top = new QHBoxLayout;
  top->addWidget(note, 1);
  top->addWidget(refresh);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  setTabOrder(grid_, refresh);
}

void TfmLog::Refresh(const Status& read) {
  if (!read.ok()) boxes_.Error(read.message());
  model_->SetRows(viewer_.entries());
}

void TfmLog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window brought back from the task bar shows its pages again; only a real show reads the rows.
  if (event->spontaneous()) return;
  Refresh(viewer_.Abrir());
}

void TfmLog::closeEvent(QCloseEvent* event) {
  viewer_.Cerrar();
  event->accept();
}

void TfmLog::ActualizarEventos() { Refresh(viewer_.Actualizar()); }

void TfmLog::MostrarMensajeCompleto(int row) {
  const Result<std::string> text = viewer_.TextoCompleto(static_cast<std::size_t>(row));
  if (!text.ok()) {
    boxes_.Error(text.status().message());
    return;
  }
  MessageWindow window(this);
  window.MostrarTexto(*text);
  window.exec();
}

}  // namespace tarv::configurator
