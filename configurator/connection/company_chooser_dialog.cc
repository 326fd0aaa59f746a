/*
 * Puts the chooser controller behind a modal Qt window. Choose builds a fresh controller, fills
 * the one-column grid and runs exec. The grid's current-cell changes feed SetCurrent. An event
 * filter catches Enter and typed characters and sends them to Accept or Search, and the resulting
 * row is pushed back to the grid. The controller exists only during Choose, and each handler
 * checks for it.
 */
#include "configurator/connection/company_chooser_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/desktop/override_cursor.h"
#include "platform/desktop/window_frame.h"

namespace tarv::connection {
namespace {

// Hands the grid's key presses to the dialog before the grid's own handling.
class GridKeys : public QObject {
 public:
  // The filter is parented to the grid, so Qt deletes it with the grid. Returning true consumes
  // the key press before the grid sees it; every other event passes on.
  GridKeys(QObject& grid, std::function<bool(const QKeyEvent&)> handle)
      : QObject(&grid), handle_(std::move(handle)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::KeyPress && handle_(static_cast<const QKeyEvent&>(*event));
  }

 private:
  std::function<bool(const QKeyEvent&)> handle_;
};

// Only a single printable character without Ctrl or Alt counts, so shortcuts, arrows and Tab stay
// with the grid.
bool IsTypedCharacter(const QKeyEvent& key) {
  const QString text = key.text();
  return text.size() == 1 && text.at(0).isPrint() &&
         (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
}

}  // namespace

CompanyChooserDialog::CompanyChooserDialog(QWidget* parent)
    : QDialog(parent, desktop::kDialogFrame),
      grid_(new QTableWidget(this)),
      buttons_(new QDialogButtonBox(this)) {
  setWindowTitle(QStringLiteral("Seleccionar empresa"));
  setObjectName(QStringLiteral("fmEmpresas"));

  grid_->setObjectName(QStringLiteral("wwDBGrid1"));
  grid_->setColumnCount(1);
  grid_->setHorizontalHeaderLabels({QStringLiteral("NOMBRE_CORTO")});
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With this off, Tab moves focus out of the grid to the buttons instead of stepping between
  // cells.
  grid_->setTabKeyNavigation(false);
  grid_->setAccessibleName(QStringLiteral("Empresas"));
  grid_->installEventFilter(
      new GridKeys(*grid_, [this](const QKeyEvent& key) { return HandleGridKey(key); }));
  // Keeps the controller's row in step when the user moves by mouse or arrow keys. ShowCurrent's
  // setCurrentCell also comes back here, with the same row.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (controller_) controller_->SetCurrent(row);
  });

  QPushButton* accept =
      buttons_->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel =
      buttons_->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  accept->setObjectName(QStringLiteral("btnAceptar"));
  cancel->setObjectName(QStringLiteral("btnCancelar"));
  connect(accept, &QPushButton::clicked, this, [this] { AcceptCurrent(); });
  // Reject ends exec without touching chosen_, so cancelling returns whatever Choose set before
  // the loop.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addWidget(buttons_);
  resize(360, 300);
  // Between two choices the window stays in the accessibility tree, hidden: nothing in it may act.
  SetChoosing(false);
}

std::string CompanyChooserDialog::Choose(const std::vector<std::string>& companies) {
  // A new controller on every call, so the row from an earlier choice never carries over.
  controller_.emplace(companies);
  grid_->clearContents();
  grid_->setRowCount(static_cast<int>(companies.size()));
  for (int row = 0; row < grid_->rowCount(); ++row) {
    grid_->setItem(
        row, 0,
        new QTableWidgetItem(QString::fromStdString(companies[static_cast<std::size_t>(row)])));
  }
  ShowCurrent();
  // This is set before exec because Cancel, Escape and the close button all end through reject,
  // which leaves chosen_ as it is.
  chosen_ = std::string(kNoCompany);  // what cancelling or closing leaves
  SetChoosing(true);
  grid_->setFocus();
  desktop::CentreOnScreen(*this);
  const desktop::OverrideCursor arrow(Qt::ArrowCursor, /*only_over_another=*/true);
  exec();
  // After the loop, the controls are disabled and the controller is dropped, so signals arriving
  // before the next Choose find no controller and do nothing.
  SetChoosing(false);
  controller_.reset();
  return chosen_;
}

void CompanyChooserDialog::SetChoosing(bool choosing) {
  grid_->setEnabled(choosing);
  buttons_->setEnabled(choosing);
}

void CompanyChooserDialog::ShowCurrent() {
  const int row = controller_->current();
  if (row >= 0) grid_->setCurrentCell(row, 0);
}

void CompanyChooserDialog::AcceptCurrent() {
  if (!controller_) return;  // no choice under way
  chosen_ = controller_->Accept();
  // chosen_ already holds the name (empty for an empty list) when accept ends exec.
  accept();
}

bool CompanyChooserDialog::HandleGridKey(const QKeyEvent& key) {
  if (!controller_) return false;
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    AcceptCurrent();
    return true;
  }
  // Other keys return false, so the grid handles them in its usual way.
  if (!IsTypedCharacter(key)) return false;
  controller_->Search(key.text().toStdString());
  ShowCurrent();
  return true;
}

}  // namespace tarv::connection
