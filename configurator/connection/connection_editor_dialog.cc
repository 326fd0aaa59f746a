/*
 * Builds the modal editor window over a ConnectionEditorController. Open runs the controller's
 * Show, copies its fields into the widgets (ShowFields) and runs the dialog. Each button and each
 * Enter first copies the widgets back (TakeFields), so the controller sees what was typed. The
 * button's Result then goes through Finish, which keeps the window open, closes it, or closes it
 * and marks the list for refilling. Open returns that mark to the caller.
 */
#include "configurator/connection/connection_editor_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/desktop/enter_key.h"
#include "platform/desktop/window_frame.h"

namespace tarv::connection {
namespace {

// The inputs that move the focus on Enter. kAccept is left out, since Enter on the default button
// presses it.
constexpr EditorField kInputs[] = {EditorField::kType, EditorField::kName, EditorField::kServer,
                                   EditorField::kProtocol, EditorField::kFolder};

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ConnectionEditorDialog::ConnectionEditorDialog(ConnectionEditorController& controller,
                                               QWidget* parent)
    : QDialog(parent, desktop::kDialogFrame),
      controller_(controller),
      type_(new QComboBox(this)),
      name_(new QLineEdit(this)),
      server_(new QLineEdit(this)),
      protocol_(new QComboBox(this)),
      folder_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("fmConexion"));
  type_->setObjectName(QStringLiteral("cbTipoConexion"));
  // The item order must match kLocalType (0) and kRemoteType (1), since the index is stored as the
  // type unchanged.
  type_->addItems({QStringLiteral("Local"), QStringLiteral("Remota")});
  name_->setObjectName(QStringLiteral("EditNombre"));
  server_->setObjectName(QStringLiteral("EditServidor"));
  protocol_->setObjectName(QStringLiteral("cbProtocolo"));
  // The position is written as "Protocolo", so this order fixes what each stored number means.
  protocol_->addItems({QStringLiteral("TCP/IP"), QStringLiteral("NetBeui"), QStringLiteral("SPX")});
  folder_->setObjectName(QStringLiteral("EditCarpetaDatos"));
  folder_->setMinimumWidth(260);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Tipo de conexión:"), type_);
  form->addRow(QStringLiteral("&Nombre:"), name_);
  form->addRow(QStringLiteral("&Servidor:"), server_);
  form->addRow(QStringLiteral("&Protocolo:"), protocol_);
  form->addRow(QStringLiteral("&Carpeta de datos:"), folder_);

  auto* buttons = new QDialogButtonBox(this);
  // Kept as a member because WidgetFor returns it for EditorField::kAccept.
  accept_ = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel =
      buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  QPushButton* remove =
      buttons->addButton(QStringLiteral("Eliminar..."), QDialogButtonBox::DestructiveRole);
  accept_->setObjectName(QStringLiteral("btnAceptar"));
  cancel->setObjectName(QStringLiteral("btnCancelar"));
  remove->setObjectName(QStringLiteral("btnEliminar"));
  // In a dialog the default button takes Enter where no input handler takes it first.
  accept_->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  // The window follows its size hint and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(form);
  layout->addWidget(buttons);

  // activated fires only on a user's choice, not on setCurrentIndex in ShowFields. The controller
  // decides whether the server input is enabled.
  connect(type_, &QComboBox::activated, this, [this](int position) {
    controller_.TypeChanged(position);
    server_->setEnabled(controller_.fields().server_enabled);
  });
  // TakeFields must come first, or Aceptar would write the values shown at opening rather than
  // those typed.
  connect(accept_, &QPushButton::clicked, this, [this] {
    TakeFields();
    Finish(controller_.Aceptar());
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    TakeFields();
    Finish(controller_.Eliminar());
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The fields are taken before NextField because its answer depends on the type and mode. For
  // example, after switching the type to "Remota" by keyboard, Enter in the name moves to the
  // server input.
  for (const EditorField field : kInputs) {
    desktop::OnEnterKey(*WidgetFor(field), [this, field] {
      TakeFields();
      WidgetFor(controller_.NextField(field))->setFocus(Qt::TabFocusReason);
    });
  }
  setTabOrder(type_, name_);
  setTabOrder(name_, server_);
  setTabOrder(server_, protocol_);
  setTabOrder(protocol_, folder_);
  // The buttons in the order the box shows them: "Aceptar", "Eliminar...", "Cancelar".
  setTabOrder(folder_, accept_);
  // Matches the order in which the box shows the buttons, per the comment above.
  setTabOrder(accept_, remove);
  setTabOrder(remove, cancel);
}

bool ConnectionEditorDialog::Open(EditorMode mode, const std::string& name,
                                  const QString& caption) {
  // Reset so that a list change from an earlier opening is not reported again.
  refill_ = false;
  // When Show refuses (after its own message), the window is never shown and the login keeps its
  // list.
  if (!controller_.Show(mode, name)) return false;
  setWindowTitle(caption);
  ShowFields();
  type_->setFocus();
  adjustSize();
  desktop::CentreOnScreen(*this);
  // exec blocks until Finish calls accept() or Cancel calls reject(). Cancel leaves refill_ false.
  exec();
  return refill_;
}

void ConnectionEditorDialog::ShowFields() {
  const EditorFields& fields = controller_.fields();
  // setCurrentIndex does not emit activated, so the server input's enabled state is set from the
  // fields below rather than through TypeChanged.
  type_->setCurrentIndex(fields.type);
  name_->setText(Text(fields.name));
  name_->setEnabled(fields.name_enabled);
  server_->setText(Text(fields.server));
  server_->setEnabled(fields.server_enabled);
  protocol_->setCurrentIndex(fields.protocol);
  folder_->setText(Text(fields.folder));
}

void ConnectionEditorDialog::TakeFields() {
  // Only the values are taken back; the enabled flags stay as the controller set them.
  EditorFields& fields = controller_.fields();
  fields.type = type_->currentIndex();
  fields.name = name_->text().toStdString();
  fields.server = server_->text().toStdString();
  fields.protocol = protocol_->currentIndex();
  fields.folder = folder_->text().toStdString();
}

void ConnectionEditorDialog::Finish(ConnectionEditorController::Result result) {
  switch (result) {
    case ConnectionEditorController::Result::kStay:
      // The controller has already shown its message, and the window stays for another try.
      return;
    case ConnectionEditorController::Result::kCloseRefill:
      refill_ = true;
      break;
    case ConnectionEditorController::Result::kClose:
      break;
  }
  // Ends exec in Open for both closing results.
  accept();
}

QWidget* ConnectionEditorDialog::WidgetFor(EditorField field) const {
  switch (field) {
    case EditorField::kType:
      return type_;
    case EditorField::kName:
      return name_;
    case EditorField::kServer:
      return server_;
    case EditorField::kProtocol:
      return protocol_;
    case EditorField::kFolder:
      return folder_;
    case EditorField::kAccept:
      break;
  }
  // kAccept, and any value past the inputs, maps to the Aceptar button.
  return accept_;
}

}  // namespace tarv::connection
