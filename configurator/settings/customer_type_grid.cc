/*
 * Shows the settings page's customer-type list in a one-column table whose cells are picked from
 * the ERP's type names. The model keeps its own copy of the rows and takes it only in Reload,
 * between a reset's begin and end, so the view never sees the list change under it. Every user
 * action goes to the page (ParamGenerales), and the grid then reloads, either at once or on the
 * next event-loop turn when Qt is inside an editor or selection notification. The reloading_ flag
 * keeps selection changes made by a reload from going back to the page.
 */
#include "configurator/settings/customer_type_grid.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <vector>

namespace tarv::settings {

// The rows as last shown: the view must see the same count until the next reset, whatever the list
// does in between.
class CustomerTypeModel : public QAbstractTableModel {
 public:
  explicit CustomerTypeModel(ParamGenerales& page, QObject* parent)
      : QAbstractTableModel(parent), page_(page) {}

  void Reload() {
    beginResetModel();
    // Copied, not referenced, so rowCount stays steady until the next reset.
    shown_ = page_.tipos().rows();
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }

  QVariant data(const QModelIndex& index, int role) const override {
    // The name is given for the edit role too, so setEditorData can find it among the chooser's
    // entries.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdString(shown_[static_cast<std::size_t>(index.row())].nombre);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return QStringLiteral("Tipo de clientes");
    return QAbstractTableModel::headerData(section, orientation, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // The model's copy is not touched here; the grid reloads it once the editor closes. Returns
    // true whatever the page makes of the choice.
    page_.ElegirTipo(static_cast<std::size_t>(index.row()), value.toString().toStdString());
    return true;
  }

 private:
  ParamGenerales& page_;
  std::vector<CustomerTypeRow> shown_;
};

namespace {

// The cell's chooser: the ERP's type names; picking one commits it.
class TypeChooserDelegate : public QStyledItemDelegate {
 public:
  TypeChooserDelegate(ParamGenerales& page, QObject* parent)
      : QStyledItemDelegate(parent), page_(page) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* chooser = new QComboBox(parent);
    for (const std::string& name : page_.tipos().type_names())
      chooser->addItem(QString::fromStdString(name));
    // activated fires only on a user's pick, so a pick is committed and the chooser closed at
    // once, without leaving the cell. The const_cast is needed because createEditor is const while
    // the signals are not.
    QObject::connect(chooser, &QComboBox::activated, chooser, [this, chooser] {
      auto* self = const_cast<TypeChooserDelegate*>(this);
      emit self->commitData(chooser);
      emit self->closeEditor(chooser, QAbstractItemDelegate::NoHint);
    });
    return chooser;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* chooser = static_cast<QComboBox*>(editor);
    // A name not among the chooser's entries, such as an appended row's empty one, gives index -1
    // and leaves nothing chosen.
    chooser->setCurrentIndex(chooser->findText(index.data(Qt::EditRole).toString()));
  }

  // A chooser left without a choice changes nothing.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* chooser = static_cast<QComboBox*>(editor);
    if (chooser->currentIndex() >= 0) model->setData(index, chooser->currentText(), Qt::EditRole);
  }

 private:
  ParamGenerales& page_;
};

}  // namespace

CustomerTypeGrid::CustomerTypeGrid(ParamGenerales& page, QWidget* parent)
    : QTableView(parent), page_(page), model_(new CustomerTypeModel(page, this)) {
  setModel(model_);
  setItemDelegate(new TypeChooserDelegate(page, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // AnyKeyPressed lets typing on a cell open its chooser.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
}

CustomerTypeGrid::~CustomerTypeGrid() = default;

void CustomerTypeGrid::Reload() {
  reloading_ = true;
  model_->Reload();
  if (const auto current = page_.tipos().current()) {
    setCurrentIndex(model_->index(static_cast<int>(*current), 0));
  }
  reloading_ = false;
}

void CustomerTypeGrid::ReloadSoon() {
  QTimer::singleShot(0, this, [this] { Reload(); });
}

void CustomerTypeGrid::AppendRow() {
  page_.AgregarTipo();
  Reload();
  edit(currentIndex());
}

void CustomerTypeGrid::keyPressEvent(QKeyEvent* event) {
  // Worked out before the key is handled. On an empty grid the current index is invalid (row -1),
  // and rowCount minus 1 is also -1, so Down appends there too.
  const bool last_row = currentIndex().row() == model_->rowCount(QModelIndex()) - 1;
  // The modifiers must be Control alone; Ctrl+Shift+Delete falls through to the default handling.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
    page_.EliminarTipo();
    Reload();
  } else if (event->key() == Qt::Key_Insert || (event->key() == Qt::Key_Down && last_row)) {
    AppendRow();
  } else if (event->key() == Qt::Key_Escape && page_.tipos().editing()) {
    page_.CancelarTipo();
    Reload();
  } else {
    QTableView::keyPressEvent(event);
  }
}

void CustomerTypeGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (reloading_ || !current.isValid()) return;
  // Selecting a row may change the page's row count; the reload is deferred because Qt is still
  // inside the selection notification.
  const std::size_t rows_before = page_.tipos().rows().size();
  page_.SeleccionarTipo(static_cast<std::size_t>(current.row()));
  if (page_.tipos().rows().size() != rows_before) ReloadSoon();
}

void CustomerTypeGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  // A reverting close with an edit still open drops that edit at the page; the rows are reloaded
  // after every close, whatever the hint.
  if (hint == QAbstractItemDelegate::RevertModelCache && page_.tipos().editing())
    page_.CancelarTipo();
  ReloadSoon();
}

}  // namespace tarv::settings
