#include "configurator/settings/tfm_param_generales.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "configurator/settings/customer_type_grid.h"
#include "configurator/settings/tfm_datos_conexion.h"
#include "platform/desktop/field_text.h"
#include "platform/desktop/override_cursor.h"

namespace tarv::settings {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A note under a group's controls: wrapped, in the window's text colour.
QLabel* Note(const QString& text) {
  auto* note = new QLabel(text);
  note->setWordWrap(true);
  return note;
}

// A line edit whose text `field` always holds.
QLineEdit* FieldEdit(std::string& field) {
  auto* edit = new QLineEdit;
  desktop::KeepTextIn(*edit, field);
  return edit;
}

// Adds a row "label  field" to `form`, with the label as the field's buddy.
void AddRow(QFormLayout* form, const QString& label, QWidget* field) {
  auto* caption = new QLabel(label);
  caption->setBuddy(field);
  form->addRow(caption, field);
}

}  // namespace

TfmParamGenerales::TfmParamGenerales(fb::Attachment& company, desktop::MessageBoxes& boxes,
                                     https::HttpsClient& platform,
                                     std::filesystem::path program_folder, QWidget* parent)
    : QWidget(parent), boxes_(boxes), page_(company, boxes, platform, std::move(program_folder)) {
  setObjectName(QStringLiteral("fmParamGenerales"));
  setWindowTitle(QStringLiteral("Parámetros generales"));
  tabs_ = new QTabWidget;
  tabs_->addTab(BuildGeneralTab(), QStringLiteral("General"));
  tabs_->addTab(BuildClientesTab(), QStringLiteral("Clientes"));
  tabs_->addTab(BuildConexionesTab(), QStringLiteral("Conexiones"));

  auto* guardar = new QPushButton(QStringLiteral("Guardar"));
  guardar->setObjectName(QStringLiteral("Button1"));
  // The controls are refreshed whether or not the save succeeded, so they show whatever `page_`
  // holds afterwards.
  connect(guardar, &QPushButton::clicked, this, [this] {
    const bool saved = page_.Guardar();
    ShowFields();
    if (saved) tabs_->setCurrentIndex(0);  // the page as Abrir shows it
  });
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(guardar);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(bottom);
}

TfmParamGenerales::~TfmParamGenerales() = default;

QWidget* TfmParamGenerales::BuildGeneralTab() {
  dbc_serie_ = new QComboBox;
  dbc_serie_->setObjectName(QStringLiteral("dbcSerie"));
  dbc_serie_->setMinimumContentsLength(12);
  // Lets eventFilter see this combo's focus loss, which is how a change of series gets reported
  // through LeaveSerie.
  dbc_serie_->installEventFilter(this);
  connect(dbc_serie_, &QComboBox::currentIndexChanged, this,
          [this](int index) { page_.fields().serie = index; });
  auto* pedidos =
      new QGroupBox(QStringLiteral("Valores por default para generar pedidos en Microsip: "));
  auto* pedidos_form = new QFormLayout(pedidos);
  pedidos_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  AddRow(pedidos_form, QStringLiteral("Serie de pedidos:"), dbc_serie_);

  e_num_reg_ = FieldEdit(page_.fields().num_reg);
  e_num_reg_->setObjectName(QStringLiteral("eNumReg"));
  // The pattern allows only digits and also accepts an empty field, because of the `*`.
  e_num_reg_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e_num_reg_));
  // Roughly 16 average characters wide; FieldsStayAtSizeHint is not set on this form, so the cap
  // is what keeps the field narrow.
  e_num_reg_->setMaximumWidth(fontMetrics().averageCharWidth() * 16);
  auto* bloques =
      new QGroupBox(QStringLiteral("Carga inicial envió de Clientes/Artículos por bloques:"));
  auto* bloques_form = new QFormLayout(bloques);
  AddRow(bloques_form, QStringLiteral("Número de registros:"), e_num_reg_);

  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(pedidos);
  layout->addWidget(bloques);
  layout->addStretch();
  return tab;
}

QWidget* TfmParamGenerales::BuildClientesTab() {
  todos_ = new QRadioButton(QStringLiteral("Todos los clientes"));
  todos_->setObjectName(QStringLiteral("rbTodos"));
  agrupados_ = new QRadioButton(
      QStringLiteral("Los clientes agrupados en los siguientes tipos de clientes"));
  agrupados_->setObjectName(QStringLiteral("rbAgrupados"));
  connect(todos_, &QRadioButton::toggled, this,
          [this](bool checked) { page_.fields().todos_los_clientes = checked; });
  // The grid works over the same controller; ShowFields makes it reload.
  grid_ = new CustomerTypeGrid(page_);
  grid_->setObjectName(QStringLiteral("grdTiposClientes"));
  grid_->setAccessibleName(QStringLiteral("Tipo de clientes"));

  auto* grupo = new QGroupBox(QStringLiteral("Grupo de clientes: "));
  auto* layout = new QVBoxLayout(grupo);
  layout->addWidget(todos_);
  layout->addWidget(agrupados_);
  layout->addWidget(grid_);
  layout->addWidget(Note(QStringLiteral("Nota: Eliminar registro (Ctrl+Supr).")));

  auto* tab = new QWidget;
  auto* tab_layout = new QVBoxLayout(tab);
  tab_layout->addWidget(grupo);
  return tab;
}

QWidget* TfmParamGenerales::BuildConexionesTab() {
  e_path_conexion_ = new QLineEdit;
  e_path_conexion_->setObjectName(QStringLiteral("ePathConexion"));
  // Read-only: the user can't type a path, and ShowFields fills it from `fields.path_conexion`.
  e_path_conexion_->setReadOnly(true);
  auto* generar = new QPushButton(QStringLiteral("Generar archivo"));
  generar->setObjectName(QStringLiteral("Button3"));
  connect(generar, &QPushButton::clicked, this, [this] { GenerarArchivo(); });
  auto* archivo = new QHBoxLayout;
  archivo->addWidget(e_path_conexion_, 1);
  archivo->addWidget(generar);
  auto* archivo_label = new QLabel(QStringLiteral("Archivo de conexión:"));
  archivo_label->setBuddy(e_path_conexion_);
  auto* microsip = new QGroupBox(QStringLiteral("Configuración de conexión Microsip: "));
  auto* microsip_form = new QFormLayout(microsip);
  microsip_form->addRow(archivo_label, archivo);
  microsip_form->addRow(Note(QStringLiteral(
      "En este archivo se guarda la información para que el servicio Windows tenga acceso a la base de datos Microsip.")));

  e_key_ = FieldEdit(page_.fields().key);
  e_key_->setObjectName(QStringLiteral("eKey"));
  // Password mode hides the key on screen; the field still receives the full text through
  // KeepTextIn.
  e_key_->setEchoMode(QLineEdit::Password);
  e_url_webservice_ = FieldEdit(page_.fields().url_webservice);
  e_url_webservice_->setObjectName(QStringLiteral("eURLwebservice"));
  auto* guardar_archivo = new QPushButton(QStringLiteral("Guardar a archivo"));
  guardar_archivo->setObjectName(QStringLiteral("Button4"));
  connect(guardar_archivo, &QPushButton::clicked, this, [this] { page_.GuardarArchivo(); });
  auto* probar = new QPushButton(QStringLiteral("Probar conexión"));
  probar->setObjectName(QStringLiteral("Button2"));
  connect(probar, &QPushButton::clicked, this, [this] {
    // The request runs on this thread, bounded by the client's time-outs: the window cannot
    // repaint.
    const desktop::OverrideCursor busy(Qt::WaitCursor);
    page_.ProbarConexion();
  });
  auto* botones = new QHBoxLayout;
  botones->addWidget(new QLabel(QStringLiteral("Ejemplo: https://dominio/")));
  botones->addStretch();
  botones->addWidget(guardar_archivo);
  botones->addWidget(probar);
  auto* sorvel = new QGroupBox(QStringLiteral("Configuración de conexión Sorvel:"));
  auto* sorvel_form = new QFormLayout(sorvel);
  AddRow(sorvel_form, QStringLiteral("Llave de acceso:"), e_key_);
  AddRow(sorvel_form, QStringLiteral("Webservice Sorvel:"), e_url_webservice_);
  // The empty label puts the example and buttons in the field column, aligned under the edits.
  sorvel_form->addRow(QString(), botones);
  sorvel_form->addRow(Note(QStringLiteral(
      "El archivo generado se debe depositar en la misma carpeta del servicio Windows.")));

  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(microsip);
  layout->addWidget(sorvel);
  layout->addStretch();
  return tab;
}

void TfmParamGenerales::ShowFields() {
  const ParamGeneralesFields& fields = page_.fields();
  {
    // Without the blocker, `clear()` would emit currentIndexChanged(-1) and overwrite
    // `fields.serie` with -1. `fields` refers to that same object, so setCurrentIndex would then
    // read -1 instead of the stored series.
    const QSignalBlocker blocker(dbc_serie_);
    dbc_serie_->clear();
    for (const std::string& serie : page_.series()) dbc_serie_->addItem(Text(serie));
    dbc_serie_->setCurrentIndex(fields.serie);
  }
  {
    const QSignalBlocker todos_blocker(todos_);
    todos_->setChecked(fields.todos_los_clientes);
    agrupados_->setChecked(!fields.todos_los_clientes);
  }
  grid_->Reload();
  e_key_->setText(Text(fields.key));
  e_url_webservice_->setText(Text(fields.url_webservice));
  e_num_reg_->setText(Text(fields.num_reg));
  e_path_conexion_->setText(Text(fields.path_conexion));
}

void TfmParamGenerales::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // the window came back from the task bar: keep the edits
  // The controller reloads first so that ShowFields copies fresh values; only then is the view
  // reset to the first tab.
  page_.FormShow();
  ShowFields();
  tabs_->setCurrentIndex(0);
}

void TfmParamGenerales::closeEvent(QCloseEvent* event) {
  // A close does not produce a FocusOut before FormCloseQuery runs, so a pending series change is
  // reported here instead.
  if (dbc_serie_->hasFocus()) LeaveSerie();
  if (page_.FormCloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TfmParamGenerales::eventFilter(QObject* watched, QEvent* event) {
  // A focus loss to the combo's own drop-down list does not mean the user left the chooser, so it
  // is ignored.
  if (watched == dbc_serie_ && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    LeaveSerie();
  }
  // The event is never consumed here; it continues to the combo as usual.
  return QWidget::eventFilter(watched, event);
}

// Reports the current series text under the name "Serie"; VerifSiCambio decides whether it differs
// from what was stored.
void TfmParamGenerales::LeaveSerie() { page_.VerifSiCambio("Serie", page_.SerieText()); }

void TfmParamGenerales::GenerarArchivo() {
  // A modal dialog on the stack: `exec()` returns only when it closes, and nothing is read back
  // here afterwards.
  TfmDatosConexion dialog(page_.settings(), boxes_, page_.fields().path_conexion, this);
  dialog.exec();
}

}  // namespace tarv::settings
