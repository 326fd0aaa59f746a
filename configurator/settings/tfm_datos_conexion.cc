/*
 * Builds the connection dialog's widgets over a DatosConexion controller and keeps them in step
 * with its fields. Line edits are bound to the controller's field strings through KeepTextIn. The
 * connection chooser writes its text into the fields and lets cConexionChange decide the server
 * field. The buttons call ProbarYGuardar or reject. On each non-spontaneous show, the controller
 * reloads from the settings rows and ShowFields copies the result back into the widgets.
 */
#include "configurator/settings/tfm_datos_conexion.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

#include "platform/desktop/field_text.h"
#include "platform/desktop/window_frame.h"

namespace tarv::settings {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TfmDatosConexion::TfmDatosConexion(SettingsRows& settings, desktop::MessageBoxes& boxes,
                                   std::string path_conexion, QWidget* parent)
    : QDialog(parent), dialog_(settings, boxes, std::move(path_conexion)) {
  setObjectName(QStringLiteral("fmDatosConexion"));
  setWindowTitle(QStringLiteral("fmDatosConexion"));
  DatosConexionFields& fields = dialog_.fields();

  c_conexion_ = new QComboBox;
  c_conexion_->setObjectName(QStringLiteral("cConexion"));
  // The chooser is editable, so any typed text reaches fields().conexion, not only the two items;
  // cConexionChange then locks or unlocks the server, and ShowServidor repaints it.
  c_conexion_->setEditable(true);
  c_conexion_->addItems(
      {Text(std::string(DatosConexion::kLocal)), Text(std::string(DatosConexion::kRemota))});
  connect(c_conexion_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    dialog_.fields().conexion = text.toStdString();
    dialog_.cConexionChange();
    ShowServidor();
  });

  // Each edit is created without a parent and gets its owner when the form layout places it under
  // the group box.
  const auto field_edit = [this](const char* name, std::string& field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    desktop::KeepTextIn(*edit, field);
    return edit;
  };
  e_servidor_ = field_edit("eServidor", fields.servidor);
  e_protocolo_ = field_edit("eProtocolo", fields.protocolo);
  e_carpeta_datos_ = field_edit("eCarpetaDatos", fields.carpeta_datos);
  e_empresa_ = field_edit("eEmpresa", fields.empresa);
  e_usuario_ = field_edit("eUsuario", fields.usuario);
  // The user field is never enabled here, so the user comes from the stored row or its "SYSDBA"
  // default.
  e_usuario_->setEnabled(false);
  e_password_ = field_edit("ePassword", fields.password);
  e_password_->setEchoMode(QLineEdit::Password);

  auto* group = new QGroupBox(QStringLiteral("Parámetros de conexión"));
  auto* form = new QFormLayout(group);
  const std::pair<QString, QWidget*> rows[] = {
      {QStringLiteral("Conexión:"), c_conexion_},
      {QStringLiteral("Servidor:"), e_servidor_},
      {QStringLiteral("Protocolo:"), e_protocolo_},
      {QStringLiteral("Carpeta de datos:"), e_carpeta_datos_},
      {QStringLiteral("Empresa Ejemplo: AD2000.fdb"), e_empresa_},
      {QStringLiteral("Nombre de usuario:"), e_usuario_},
      {QStringLiteral("Contraseña:"), e_password_},
  };
  for (const auto& [caption, field] : rows) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
  }
  // Sized from font metrics so the width follows the font: forty average characters.
  e_carpeta_datos_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);

  auto* probar = new QPushButton(QStringLiteral("Probar y guardar conexión"));
  probar->setObjectName(QStringLiteral("Button3"));
  probar->setDefault(true);
  connect(probar, &QPushButton::clicked, this, [this] {
    // Accepts only when the connection worked and Conexion.ini was written; any refusal or failure
    // keeps the dialog open with the fields as typed.
    if (dialog_.ProbarYGuardar()) accept();
  });
  auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
  cancelar->setObjectName(QStringLiteral("Button1"));
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(probar);
  buttons->addWidget(cancelar);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
}

void TfmDatosConexion::ShowFields() {
  const DatosConexionFields& fields = dialog_.fields();
  {
    // The blocker keeps setCurrentText from emitting currentTextChanged, so the fields FormShow
    // loaded are shown as they are instead of being reworked by cConexionChange.
    const QSignalBlocker blocker(c_conexion_);
    c_conexion_->setCurrentText(Text(fields.conexion));
  }
  // Called directly because the blocked signal would otherwise have refreshed the server field.
  ShowServidor();
  e_protocolo_->setText(Text(fields.protocolo));
  e_carpeta_datos_->setText(Text(fields.carpeta_datos));
  e_empresa_->setText(Text(fields.empresa));
  e_usuario_->setText(Text(fields.usuario));
  e_password_->setText(Text(fields.password));
}

void TfmDatosConexion::ShowServidor() {
  e_servidor_->setText(Text(dialog_.fields().servidor));
  // The enabled state follows servidor_habilitado, which FormShow and cConexionChange set.
  e_servidor_->setEnabled(dialog_.fields().servidor_habilitado);
}

void TfmDatosConexion::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, as when a minimised window is restored.
  // Only a show requested by the program reloads the fields, so typed edits survive the others.
  if (event->spontaneous()) return;
  dialog_.FormShow();
  ShowFields();
  desktop::CentreOnScreen(*this);
}

}  // namespace tarv::settings
