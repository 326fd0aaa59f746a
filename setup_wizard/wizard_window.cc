/*
 * Builds the wizard's window from four panels in a stacked widget and a progress bar, and keeps it
 * matching the WizardController. Each step button passes its controller call to RunStep, which
 * disables the panels, sets the wait cursor and runs the call on the thread held in step_. That
 * thread then queues StepEnded back onto the window's thread, which joins it and calls ShowState.
 * ShowState copies the controller's panel, progress, button and Salir state onto the widgets, and
 * closes the window once the wizard has ended. closeEvent refuses to close while step_ is
 * joinable, or when the controller's MayClose says no.
 */
#include "setup_wizard/wizard_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/desktop/window_frame.h"

namespace tarv::setup_wizard {
namespace {

// The band across the top of a panel: what the step is about, in white on blue.
QWidget* Heading(const QString& title, const QString& subtitle, QWidget* parent) {
  auto* band = new QWidget(parent);
  band->setObjectName(QStringLiteral("heading"));
  band->setAttribute(Qt::WA_StyledBackground);
  // The #heading selector keeps the gradient on the band alone; without it, every label inside the
  // band would also paint the gradient behind its own text.
  band->setStyleSheet(QStringLiteral(
      "QWidget#heading { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e79, stop:1 #4f8fc9); }"
      "QLabel { color: white; }"));
  auto* layout = new QVBoxLayout(band);
  layout->setContentsMargins(16, 12, 16, 12);
  auto* heading = new QLabel(title, band);
  heading->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold;"));
  heading->setWordWrap(true);
  layout->addWidget(heading);
  // Panels 1 and 4 pass an empty QString, so they get a heading with a single line.
  if (!subtitle.isEmpty()) {
    auto* below = new QLabel(subtitle, band);
    below->setWordWrap(true);
    layout->addWidget(below);
  }
  return band;
}

// A panel: its heading, then `body` (which the caller fills) between margins, then its buttons at
// the bottom right.
QWidget* Panel(int number, const QString& title, const QString& subtitle, QVBoxLayout*& body,
               QHBoxLayout*& buttons) {
  // The panel is created without a parent; the stacked widget takes ownership when the constructor
  // adds it. The caller fills `body` and `buttons` through the reference parameters.
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("Panel%1").arg(number));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Heading(title, subtitle, panel));
  body = new QVBoxLayout;
  body->setContentsMargins(20, 14, 20, 0);
  body->setSpacing(8);
  layout->addLayout(body);
  // This stretch takes up the spare height, so the button row stays at the bottom however little
  // the body holds.
  layout->addStretch();
  layout->addSpacing(16);
  buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 0, 20, 12);
  // The stretch goes in first, so every button the caller adds later lines up at the right end.
  buttons->addStretch();
  layout->addLayout(buttons);
  return panel;
}

QLabel* Text(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// A note below an input, in a smaller, quieter type.
QLabel* Note(const QString& text, QWidget* parent) {
  QLabel* label = Text(text, parent);
  label->setStyleSheet(QStringLiteral("color: #555555;"));
  return label;
}

QPushButton* Button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // Outside a dialog, a button takes Enter only when told to.
  button->setAutoDefault(true);
  button->setMinimumWidth(96);
  return button;
}

QLineEdit* Field(std::string_view text, const char* name, QWidget* parent) {
  auto* field =
      new QLineEdit(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

// A field's label, which names it and moves the focus to it with its underlined letter.
QLabel* LabelFor(const QString& text, QWidget* field) {
  // The label gets the field's parent. setBuddy makes the letter after "&" move the focus to the
  // field.
  auto* label = new QLabel(text, field->parentWidget());
  label->setBuddy(field);
  return label;
}

// toStdString yields UTF-8. This is called on the window's thread at the click, so the step thread
// receives copies and never reads a widget.
std::string Typed(const QLineEdit* field) { return field->text().toStdString(); }

}  // namespace

WizardWindow::WizardWindow(WizardController& wizard, QWidget* parent)
    : QWidget(parent, desktop::kFixedWindowFrame),
      wizard_(wizard),
      panels_(new QStackedWidget(this)),
      progress_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kCaption));
  // The panels are added in order, so a panel's stack index is its number minus one; ShowState
  // relies on this when it picks both the page and the step button.
  panels_->addWidget(WelcomePanel());
  panels_->addWidget(ApplicationPanel());
  panels_->addWidget(DnsPanel());
  panels_->addWidget(FinishPanel());

  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setRange(0, WizardController::kSteps);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(14);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panels_);
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(20, 0, 20, 14);
  bottom->addWidget(progress_);
  layout->addLayout(bottom);

  // The controller is reset to panel 1 first. Because shown_panel_ is still 0, this first
  // ShowState counts as a new panel and puts the focus on "Siguiente >".
  wizard_.Show();
  ShowState();
  // The minimum width is set before adjustSize so the computed size includes it; setFixedSize then
  // locks the window at that size.
  panels_->setMinimumWidth(600);
  adjustSize();
  setFixedSize(size());
  desktop::CentreOnScreen(*this);
}

WizardWindow::~WizardWindow() {
  // The program may be ending on a signal while a step runs: the step ends within its bounds, and
  // what it hands to this thread meanwhile (its boxes, its end) is delivered.
  while (step_.joinable()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QWidget* WizardWindow::WelcomePanel() {
  QVBoxLayout* body = nullptr;
  QHBoxLayout* buttons = nullptr;
  QWidget* panel = Panel(1, QStringLiteral("Bienvenido al asistente de instalación del API Qorin"),
                         QString(), body, buttons);
  body->addWidget(Text(
      QStringLiteral("Este programa instalará el API Qorin como servicio de Windows."), panel));
  body->addWidget(Text(QStringLiteral("Se recomienda que no existan usuarios conectados."), panel));
  body->addSpacing(12);
  body->addWidget(
      Text(QStringLiteral("Haga clic en siguiente para preparar el escenario de instalación.  "),
           panel));
  QPushButton* next = Button(QStringLiteral("&Siguiente >"), QStringLiteral("btnPaso1"), panel);
  buttons->addWidget(next);
  buttons->addWidget(CancelButton(panel, 1));
  // step_buttons_ is indexed like the stack (panel number minus one), so ShowState can enable or
  // disable the shown panel's button.
  step_buttons_[0] = next;
  connect(next, &QPushButton::clicked, this, [this] { RunStep([this] { wizard_.Paso1(); }); });
  return panel;
}

QWidget* WizardWindow::ApplicationPanel() {
  QVBoxLayout* body = nullptr;
  QHBoxLayout* buttons = nullptr;
  QWidget* panel = Panel(2, QStringLiteral("Información de la aplicación "),
                         QStringLiteral("Especifique la información básica para su aplicación. "),
                         body, buttons);
  // The fields start with the controller's defaults. When panel 2 first shows, ShowState
  // overwrites them with the controller's values.
  carpeta_destino_ = Field(WizardController::kCarpetaDestino, "eCarpetaDestino", panel);
  puerto_ = Field(WizardController::kPuerto, "ePuerto", panel);
  puerto_->setMaximumWidth(120);
  auto* form = new QFormLayout;
  form->setVerticalSpacing(4);
  form->addRow(LabelFor(QStringLiteral("Carpeta &destino:"), carpeta_destino_), carpeta_destino_);
  form->addRow(QString(), Note(QStringLiteral("Ejemplo:  /opt/ServidorQorin"), panel));
  form->addItem(new QSpacerItem(0, 8));
  form->addRow(LabelFor(QStringLiteral("&Puerto:"), puerto_), puerto_);
  form->addRow(
      QString(),
      Note(QStringLiteral("Ingrese el puerto de salida con el cual se utilizar el servicio. "
                          "Ejemplo: 8080"),
           panel));
  body->addLayout(form);
  QPushButton* next = Button(QStringLiteral("&Siguiente >"), QStringLiteral("btnPaso2"), panel);
  buttons->addWidget(next);
  buttons->addWidget(CancelButton(panel, 2));
  step_buttons_[1] = next;
  connect(next, &QPushButton::clicked, this, [this] {
    // Both texts are read at the click and captured by value, before the step thread starts.
    RunStep([this, folder = Typed(carpeta_destino_), port = Typed(puerto_)] {
      wizard_.Paso2(folder, port);
    });
  });
  return panel;
}

QWidget* WizardWindow::DnsPanel() {
  QVBoxLayout* body = nullptr;
  QHBoxLayout* buttons = nullptr;
  QWidget* panel = Panel(
      3, QStringLiteral("Información del DNS"),
      QStringLiteral("Indique el nombre del dominio con el cual será utilizada la aplicación"),
      body, buttons);
  // ShowState never refills this field, so it keeps kNomServidor unless the person edits it.
  nom_servidor_ = Field(WizardController::kNomServidor, "eNomServidor", panel);
  auto* form = new QFormLayout;
  form->setVerticalSpacing(4);
  form->addRow(LabelFor(QStringLiteral("&Nombre del servidor: "), nom_servidor_), nom_servidor_);
  auto* example = new QHBoxLayout;
  example->setSpacing(6);
  example->addWidget(Note(QStringLiteral("Ejemplo:"), panel));
  example->addWidget(Note(QStringLiteral("http://localhost"), panel));
  example->addStretch();
  form->addRow(QString(), example);
  body->addLayout(form);
  QPushButton* next = Button(QStringLiteral("&Siguiente >"), QStringLiteral("btnPaso3"), panel);
  buttons->addWidget(next);
  buttons->addWidget(CancelButton(panel, 3));
  step_buttons_[2] = next;
  connect(next, &QPushButton::clicked, this,
          [this] { RunStep([this, server = Typed(nom_servidor_)] { wizard_.Paso3(server); }); });
  return panel;
}

QWidget* WizardWindow::FinishPanel() {
  QVBoxLayout* body = nullptr;
  QHBoxLayout* buttons = nullptr;
  QWidget* panel =
      Panel(4, QStringLiteral("Finalización del asistente para la instalación del API"), QString(),
            body, buttons);
  body->addWidget(
      Text(QStringLiteral("El asistente ha terminado de instalar el API en su sistema."), panel));
  body->addSpacing(12);
  body->addWidget(Text(
      QStringLiteral("Haga clic en finalizar para Iniciar la aplicación y cerrar el asistente. "),
      panel));
  QPushButton* finish = Button(QStringLiteral("&Finalizar"), QStringLiteral("btnFinal"), panel);
  // ShowState shows either Salir or Finalizar, never both. Salir goes through close(), and so
  // through closeEvent.
  salir_ = Button(QStringLiteral("&Salir"), QStringLiteral("btnSalir"), panel);
  buttons->addWidget(finish);
  buttons->addWidget(salir_);
  step_buttons_[3] = finish;
  connect(finish, &QPushButton::clicked, this, [this] { RunStep([this] { wizard_.Final(); }); });
  connect(salir_, &QPushButton::clicked, this, &QWidget::close);
  return panel;
}

QPushButton* WizardWindow::CancelButton(QWidget* panel, int number) {
  QPushButton* cancel =
      Button(QStringLiteral("&Cancelar"), QStringLiteral("btnCancelar%1").arg(number), panel);
  // Closing runs closeEvent, which refuses during a step and otherwise asks MayClose.
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  return cancel;
}

void WizardWindow::RunStep(std::function<void()> step) {
  // The wait cursor lives in the optional until StepEnded resets it. Disabling the panels stops a
  // second click from assigning to a joinable step_, which std::thread answers with
  // std::terminate.
  wait_cursor_.emplace(Qt::WaitCursor);
  panels_->setEnabled(false);
  step_ = std::thread([this, step = std::move(step)] {
    step();
    // The queued call runs StepEnded on the window's thread, so the step thread never touches a
    // widget itself.
    QMetaObject::invokeMethod(
        this, [this] { StepEnded(); }, Qt::QueuedConnection);
  });
}

void WizardWindow::StepEnded() {
  // The thread has already left step() and only returns after posting, so this join is short. It
  // must come before ShowState, so that busy() is false when an ended wizard closes.
  step_.join();
  wait_cursor_.reset();
  panels_->setEnabled(true);
  ShowState();
}

void WizardWindow::ShowState() {
  // For example, panel 4 gives index 3, which is the page and the Finalizar button.
  const int index = wizard_.panel() - 1;
  const bool new_panel = shown_panel_ != wizard_.panel();
  shown_panel_ = wizard_.panel();
  panels_->setCurrentIndex(index);
  progress_->setValue(wizard_.progress());
  QPushButton* step_button = step_buttons_[index];
  step_button->setEnabled(wizard_.step_enabled());
  step_buttons_[WizardController::kSteps - 1]->setVisible(!wizard_.salir_shown());
  salir_->setVisible(wizard_.salir_shown());
  if (wizard_.salir_shown()) salir_->setFocus(Qt::OtherFocusReason);
  // The fields are filled only on arrival at panel 2, so text typed before a failed Paso2 stays in
  // place.
  if (new_panel && index == 1) {
    carpeta_destino_->setText(QString::fromStdString(wizard_.carpeta_destino()));
    puerto_->setText(QString::fromStdString(wizard_.puerto()));
  }
  if (new_panel) {
    QLineEdit* first_field = index == 1 ? carpeta_destino_ : index == 2 ? nom_servidor_ : nullptr;
    // Panels 2 and 3 focus their first field; panels 1 and 4 focus their step button.
    QWidget* focus = first_field != nullptr ? static_cast<QWidget*>(first_field) : step_button;
    focus->setFocus(Qt::OtherFocusReason);
  }
  if (wizard_.ended()) close();
}

void WizardWindow::closeEvent(QCloseEvent* event) {
  // A step in progress ends within its bounds; the window waits for it.
  if (busy() || !wizard_.MayClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace tarv::setup_wizard
