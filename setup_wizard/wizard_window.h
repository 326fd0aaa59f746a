#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <thread>

#include "platform/desktop/override_cursor.h"
#include "setup_wizard/wizard_controller.h"

class QCloseEvent;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tarv::setup_wizard {

// The wizard's window "Instalación del API Qorin V1.00.00": one panel per step, shown one after the
// other, and a progress bar along the bottom. A step runs off the window's thread, under the wait
// cursor and with the panel disabled; meanwhile the window does not close. Its message boxes must
// therefore be usable from another thread (desktop::GuiThreadMessageBoxes). The window closes at
// once after the last step, otherwise only when the person confirms the close question.
class WizardWindow : public QWidget {
 public:
  // The window caption.
  static constexpr char kCaption[] = "Instalación del API Qorin    V1.00.00";

  // `wizard` must be created already and outlive the window, which shows its first panel.
  explicit WizardWindow(WizardController& wizard, QWidget* parent = nullptr);
  ~WizardWindow() override;

  // True while a step runs.
  bool busy() const { return step_.joinable(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* WelcomePanel();
  QWidget* ApplicationPanel();
  QWidget* DnsPanel();
  QWidget* FinishPanel();
  // The button that closes the window, on every panel but the last.
  QPushButton* CancelButton(QWidget* panel, int number);

  // Runs `step` on a thread of its own; then shows the state it left.
  void RunStep(std::function<void()> step);
  void StepEnded();
  // Shows the controller's state: panel, progress and buttons; closes once the wizard has ended.
  void ShowState();

  WizardController& wizard_;
  QStackedWidget* panels_;
  QProgressBar* progress_;
  QLineEdit* carpeta_destino_ = nullptr;
  QLineEdit* puerto_ = nullptr;
  QLineEdit* nom_servidor_ = nullptr;
  QPushButton* step_buttons_[WizardController::kSteps] = {};
  QPushButton* salir_ = nullptr;
  int shown_panel_ = 0;  // the panel last shown, 0 before the first
  std::optional<desktop::OverrideCursor> wait_cursor_;
  std::thread step_;
};

}  // namespace tarv::setup_wizard
