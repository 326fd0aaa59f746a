/*
 * Builds the "Bienvenido" login window and wires it to a LoginController: user name, connection
 * list and password, Aceptar and Cancelar. The constructor calls the controller's Create before
 * showing its initial user and connection list. Accept runs the login under a wait cursor and
 * reacts to the Outcome. The list's context menu opens the connection editor. When the editor
 * reports a change, the controller reads the list again and ShowConnections refills the combo box.
 */
#include "configurator/connection/login_window.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "configurator/connection/connection_editor_dialog.h"
#include "platform/desktop/enter_key.h"
#include "platform/desktop/menu_key.h"
#include "platform/desktop/override_cursor.h"
#include "platform/desktop/window_frame.h"

namespace tarv::connection {
namespace {

// The band across the top of the window, with the program's name.
QLabel* Banner(QWidget* parent) {
  // The text comes from the application name set on QCoreApplication.
  auto* banner = new QLabel(QCoreApplication::applicationName(), parent);
  banner->setObjectName(QStringLiteral("banner"));
  banner->setMinimumHeight(56);
  banner->setMargin(12);
  // The style sheet selects by object name, so it applies to the banner only.
  banner->setStyleSheet(QStringLiteral(
      "QLabel#banner { color: white; font-size: 16pt; font-weight: bold;"
      " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e79, stop:1 #4f8fc9); }"));
  return banner;
}

// The password shows one "*" per character, whatever the platform's habit.
class AsteriskPasswordStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    // Returning a character code for this hint sets the password echo character.
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// The characters of a connection name that the closed list shows whole; the open list shows every
// name whole.
constexpr int kConnectionNameWidth = 28;

void MoveFocusOnEnter(QWidget& from, QWidget& to) {
  // The handler holds `to` by reference, so `to` must live as long as `from`. Here both are
  // children of the login window.
  desktop::OnEnterKey(from, [&to] { to.setFocus(Qt::TabFocusReason); });
}

}  // namespace

LoginWindow::LoginWindow(LoginController& login, ConnectionEditorController& editor,
                         QWidget* parent)
    : QWidget(parent, desktop::kFixedWindowFrame),
      login_(login),
      editor_(new ConnectionEditorDialog(editor, this)),
      user_(new QLineEdit(this)),
      connection_(new QComboBox(this)),
      password_(new QLineEdit(this)),
      accept_(new QPushButton(QStringLiteral("Aceptar"), this)) {
  setObjectName(QStringLiteral("fmConfigConexion"));
  setWindowTitle(QStringLiteral("Bienvenido"));

  user_->setObjectName(QStringLiteral("EditUsuario"));
  connection_->setObjectName(QStringLiteral("ComBoxConexion"));
  // The list's width does not hang on its names: measuring each of tens of thousands of them would
  // keep the window from showing at once.
  connection_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Reserves room for 28 characters, whatever the names' lengths.
  connection_->setMinimumContentsLength(kConnectionNameWidth);
  password_->setObjectName(QStringLiteral("EditContrasenia"));
  password_->setEchoMode(QLineEdit::Password);
  auto* asterisks = new AsteriskPasswordStyle;
  // Parented to the password input so it is deleted with it, since setStyle does not take
  // ownership of the style.
  asterisks->setParent(password_);
  password_->setStyle(asterisks);
  accept_->setObjectName(QStringLiteral("btnAceptar"));
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel->setObjectName(QStringLiteral("btnCancelar"));
  // Outside a dialog, a button takes Enter only when told to.
  accept_->setAutoDefault(true);
  cancel->setAutoDefault(true);

  // Both actions are children of the combo box. With ActionsContextMenu, a right click on the list
  // shows them.
  auto* open_connection = new QAction(QStringLiteral("Abrir conexión"), connection_);
  auto* new_connection = new QAction(QStringLiteral("Nueva conexión"), connection_);
  open_connection->setObjectName(QStringLiteral("Abrirconexin1"));
  new_connection->setObjectName(QStringLiteral("Nuevaconexin1"));
  connection_->addAction(open_connection);
  connection_->addAction(new_connection);
  connection_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The menu key opens the menu from the keyboard; Shift+F10 does too, for keyboards without one.
  desktop::OpenActionsMenuOnShiftF10(*connection_);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Nombre de &Usuario:"), user_);
  form->addRow(QStringLiteral("C&onexión:"), connection_);
  form->addRow(QStringLiteral("&Contraseña:"), password_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(accept_);
  buttons->addWidget(cancel);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 12, 16, 16);
  body->addWidget(new QLabel(QStringLiteral("Escriba los datos para poder iniciar sesión."), this));
  body->addSpacing(6);
  body->addLayout(form);
  body->addSpacing(6);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Banner(this));
  layout->addLayout(body);
  user_->setMinimumWidth(220);

  setTabOrder(user_, connection_);
  setTabOrder(connection_, password_);
  setTabOrder(password_, accept_);
  setTabOrder(accept_, cancel);
  // Enter moves user → connection → password → Aceptar. On Aceptar, autoDefault lets Enter press
  // it.
  MoveFocusOnEnter(*user_, *connection_);
  MoveFocusOnEnter(*connection_, *password_);
  MoveFocusOnEnter(*password_, *accept_);

  // Fires on the user's choices only. ShowConnections blocks the box's signals while it refills
  // the list.
  connect(connection_, &QComboBox::currentIndexChanged, this,
          [this](int position) { login_.Select(position); });
  connect(accept_, &QPushButton::clicked, this, [this] { Accept(); });
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  connect(open_connection, &QAction::triggered, this,
          [this] { OpenEditor(EditorMode::kOpen, QStringLiteral("Abrir conexión")); });
  connect(new_connection, &QAction::triggered, this,
          [this] { OpenEditor(EditorMode::kNew, QStringLiteral("Nueva conexión")); });

  // Must run before the initial user and the list are read back below. Any message it shows
  // appears before the window does.
  login_.Create();
  user_->setText(QString::fromStdString(login_.initial_user()));
  user_->selectAll();
  ShowConnections();
  adjustSize();
  // Fixed at the size the layout asked for, so the window cannot be resized.
  setFixedSize(size());
  desktop::CentreOnScreen(*this);
}

void LoginWindow::ShowConnections() {
  // Without the blocker, clear() and addItems would emit index changes, and addItems' move to item
  // 0 would reach Select(0), overriding the position Create chose from ConfigQX.ini.
  const QSignalBlocker quiet(connection_);
  connection_->clear();
  QStringList names;
  names.reserve(static_cast<qsizetype>(login_.connections().size()));
  for (const std::string& name : login_.connections())
    names.push_back(QString::fromStdString(name));
  connection_->addItems(names);
  // With an empty list, selected() is -1 and no item is current.
  connection_->setCurrentIndex(login_.selected());
}

void LoginWindow::Accept() {
  LoginController::Outcome outcome;
  {
    // The cursor is restored when this block ends, before the focus moves or the window hides.
    const desktop::OverrideCursor busy(Qt::WaitCursor);
    outcome = login_.Aceptar({user_->text().toStdString(), password_->text().toStdString()});
  }
  switch (outcome) {
    case LoginController::Outcome::kLoggedIn:
      // Hidden rather than closed once the main window has taken over the company.
      hide();
      break;
    case LoginController::Outcome::kStayFocusUser:
      // Set after a connect failure, so the user name can be retyped.
      user_->setFocus(Qt::OtherFocusReason);
      break;
    case LoginController::Outcome::kStay:
      break;
  }
}

void LoginWindow::OpenEditor(EditorMode mode, const QString& caption) {
  // With an empty list the name is empty. In kOpen, Show then fails on the list's own key; in kNew
  // the name is not used.
  const int selected = login_.selected();
  const std::string name =
      selected < 0 ? std::string() : login_.connections()[static_cast<std::size_t>(selected)];
  // False when the editor was not shown, was cancelled, or changed no name in the list.
  if (!editor_->Open(mode, name, caption)) return;
  // Reading the list again selects its first connection, and ShowConnections shows that choice.
  login_.ObtenerConexiones();
  ShowConnections();
}

}  // namespace tarv::connection
