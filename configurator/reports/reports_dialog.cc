/*
 * Qt window around ReportCentre. Each user action calls one centre method and then ShowState,
 * which copies the centre's list, description and enabled commands back into the widgets. Commands
 * that may change the list (showing the window, refreshing, deleting) go through Run, which
 * rebuilds the list. Selection changes refresh only the description and the buttons, since the
 * list itself did not change.
 */
#include "configurator/reports/reports_dialog.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>

#include "platform/desktop/menu_key.h"

namespace tarv::reports {
namespace {

// An action of the list's pop-up menu, reached also by `key` while the list has the focus.
QAction* AddListAction(QListWidget* list, const QString& text, const QString& name,
                       QKeySequence key = {}) {
  auto* action = new QAction(text, list);
  action->setObjectName(name);
  // A widget-context shortcut fires only while the list has the focus, so Delete pressed in the
  // description deletes no report.
  action->setShortcut(key);
  action->setShortcutContext(Qt::WidgetShortcut);
  list->addAction(action);
  return action;
}

}  // namespace

TfmReportes::TfmReportes(const std::filesystem::path& program_folder, desktop::MessageBoxes& boxes,
                         QWidget* parent)
    : QDialog(parent),
      centre_(program_folder, boxes),
      list_(new QListWidget(this)),
      description_(new QPlainTextEdit(this)),
      modify_(new QPushButton(QStringLiteral("&Modificar"), this)) {
  setWindowTitle(QStringLiteral("Reportes"));
  setObjectName(QStringLiteral("fmReportes"));

  list_->setObjectName(QStringLiteral("ListView1"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setAlternatingRowColors(true);
  // With this policy, the list's pop-up menu is made of the actions added to the list below.
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  desktop::OpenActionsMenuOnShiftF10(*list_);
  QAction* refresh = AddListAction(list_, QStringLiteral("Actualizar Lista"),
                                   QStringLiteral("ActualizarLista1"), QKeySequence(Qt::Key_F5));
  preview_ = AddListAction(list_, QStringLiteral("Vista Previa"), QStringLiteral("VistaPrevia1"));
  remove_ = AddListAction(list_, QStringLiteral("Eliminar Reporte"),
                          QStringLiteral("BorrarReportes1"), QKeySequence(QKeySequence::Delete));

  description_->setObjectName(QStringLiteral("Memo1"));
  description_->setReadOnly(true);
  modify_->setObjectName(QStringLiteral("Button1"));
  auto* create = new QPushButton(QStringLiteral("&Crear Nuevo"), this);
  create->setObjectName(QStringLiteral("Button2"));
  // Enter in the list is no command: neither button is the dialog's default.
  modify_->setAutoDefault(false);
  create->setAutoDefault(false);

  auto* list_label = new QLabel(QStringLiteral("&Reportes:"), this);
  list_label->setBuddy(list_);
  auto* description_label = new QLabel(QStringLiteral("&Descripción:"), this);
  description_label->setBuddy(description_);

  // Every selection change reaches the centre, including a change to no item.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(refresh, &QAction::triggered, this, [this] { Run(&ReportCentre::ListarReportes); });
  connect(remove_, &QAction::triggered, this, [this] { Run(&ReportCentre::EliminarReporte); });
  // The three report-engine commands share this one handler, which only shows the centre's
  // message.
  const auto unavailable = [this] { centre_.ReportEngineCommand(); };
  connect(preview_, &QAction::triggered, this, unavailable);
  connect(modify_, &QPushButton::clicked, this, unavailable);
  connect(create, &QPushButton::clicked, this, unavailable);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(modify_);
  buttons->addWidget(create);
  auto* layout = new QGridLayout(this);
  layout->addWidget(list_label, 0, 0);
  layout->addWidget(description_label, 0, 1);
  layout->addWidget(list_, 1, 0);
  layout->addWidget(description_, 1, 1);
  layout->addLayout(buttons, 2, 0, 1, 2);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  resize(640, 400);
}

void TfmReportes::showEvent(QShowEvent* event) {
  Run(&ReportCentre::ListarReportes);
  list_->setFocus();
  QDialog::showEvent(event);
}

// Takes a member pointer so every list-changing command shares the same refresh. ShowState(true)
// rebuilds the list because the command may have found new files or removed one.
void TfmReportes::Run(void (ReportCentre::*command)()) {
  (centre_.*command)();
  ShowState(true);
}

void TfmReportes::SelectionChanged() {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  if (chosen.isEmpty()) {
    centre_.DeselectItem();
  } else {
    centre_.SelectItem(chosen.front()->text().toStdString());
  }
  // The list is not rebuilt here, because clearing it inside its own selection signal would
  // destroy the item just selected.
  ShowState(false);
}

void TfmReportes::ShowState(bool with_list) {
  if (with_list) {
    // Signals are blocked while the list is cleared and refilled. Otherwise clear() would emit
    // itemSelectionChanged, SelectionChanged would call DeselectItem, and the centre would lose
    // the state being shown.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const std::string& name : centre_.reports()) {
      auto* item = new QListWidgetItem(QString::fromStdString(name), list_);
      // Re-selects the centre's selected report in the rebuilt list. After ListarReportes nothing
      // is selected, so no row is re-selected.
      if (centre_.report_selected() && name == centre_.selected()) {
        list_->setCurrentItem(item);
        item->setSelected(true);
      }
    }
  }
  QStringList lines;
  for (const std::string& line : centre_.description()) lines.append(QString::fromStdString(line));
  // One entry per line: a description read as {"Ventas", "por mes"} shows as two lines.
  description_->setPlainText(lines.join(QLatin1Char('\n')));
  const bool selected = centre_.report_selected();
  // A disabled action also ignores its shortcut, so F10's menu entry and the Delete key do nothing
  // while no report is selected.
  modify_->setEnabled(selected);
  preview_->setEnabled(selected);
  remove_->setEnabled(selected);
}

}  // namespace tarv::reports
