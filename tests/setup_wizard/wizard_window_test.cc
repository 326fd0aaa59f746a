/*
 * Drives the real wizard window over a WizardWorld the way a person would. Each test opens the
 * window on a created and shown wizard, then clicks buttons found by object name. Through Press,
 * it waits while busy() reports that a step is still running. The checks cover which panel is
 * visible, label texts, the progress value, focus, files the steps write, recorded message boxes
 * and the lines the scripts append to the run log. The fixture points the world's wizard_boxes at
 * a GuiThreadMessageBoxes over the recording boxes before Open runs, because the wizard reads that
 * pointer only when it is first made.
 */
#include "setup_wizard/wizard_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/gui_thread_message_boxes.h"
#include "platform/desktop/testing/find_child.h"
#include "platform/desktop/testing/qt_printers.h"
#include "platform/desktop/testing/test_application.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;

using desktop::MessageKind;
using desktop::RecordedMessage;

// The texts of a panel's labels, top to bottom.
std::vector<QString> LabelsOf(const QWidget& panel) {
  std::vector<QString> texts;
  for (const QLabel* label : panel.findChildren<QLabel*>()) texts.push_back(label->text());
  return texts;
}

// The real window over a wizard world, its message boxes used from the steps' threads as in the
// program.
class WizardWindowTest : public ::testing::Test {
 protected:
  // The default script has the service stop and then start, so the final step succeeds; the
  // subclass below passes std::nullopt for a machine without the service.
  explicit WizardWindowTest(
      std::optional<svcctl::ScriptedServiceManager::Script> service = testing::StopsAndStarts())
      : world_(service) {
    world_.wizard_boxes = &boxes_;
  }

  WizardWindow& Open() {
    // Open must run once per test before any Press; CreatedWizard records a failure, without
    // stopping the test, when Create() refuses, and the window is built anyway.
    window_ = std::make_unique<WizardWindow>(world_.CreatedWizard());
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *window_;
  }

  // Presses `button` as a person would and waits for its step to end.
  void Press(const char* button) {
    QPushButton& pressed = desktop::FindChild<QPushButton>(*window_, button);
    ASSERT_TRUE(pressed.isVisible() && pressed.isEnabled()) << button;
    QTest::mouseClick(&pressed, Qt::LeftButton);
    // Polls up to 1000 times 10 ms, about ten seconds, processing events meanwhile so the step's
    // thread and the message boxes it queues can finish; a step still running after that fails the
    // test. The ASSERTs only return from Press, so the calling test goes on.
    for (int i = 0; i < 1000 && window_->busy(); ++i) QTest::qWait(10);
    ASSERT_FALSE(window_->busy()) << button;
  }

  // Members are built in declaration order and destroyed in reverse: the application exists before
  // boxes_ and any window, and window_, declared last, is destroyed before the boxes and the world
  // it uses.
  QApplication& application_ = desktop::TestApplication();  // before any window
  testing::WizardWorld world_;
  // Wraps world_.boxes, so world_ has to be declared, and therefore built, before it.
  desktop::GuiThreadMessageBoxes boxes_{world_.boxes};
  std::unique_ptr<WizardWindow> window_;
};

TEST_F(WizardWindowTest, GoesThroughTheFourPanelsAndClosesOnceTheServiceStarted) {
  WizardWindow& window = Open();
  EXPECT_EQ(window.windowTitle(), "Instalación del API Qorin    V1.00.00");
  auto& progress = desktop::FindChild<QProgressBar>(window, "ProgressBar1");
  EXPECT_EQ(progress.maximum(), 4);
  EXPECT_EQ(progress.value(), 0);
  EXPECT_TRUE(desktop::FindChild<QWidget>(window, "Panel1").isVisible());
  EXPECT_EQ(LabelsOf(desktop::FindChild<QWidget>(window, "Panel1")),
            (std::vector<QString>{
                "Bienvenido al asistente de instalación del API Qorin",
                "Este programa instalará el API Qorin como servicio de Windows.",
                "Se recomienda que no existan usuarios conectados.",
                "Haga clic en siguiente para preparar el escenario de instalación.  "}));
  EXPECT_EQ(QApplication::focusWidget(), &desktop::FindChild<QPushButton>(window, "btnPaso1"));

  Press("btnPaso1");
  EXPECT_TRUE(desktop::FindChild<QWidget>(window, "Panel2").isVisible());
  EXPECT_FALSE(desktop::FindChild<QWidget>(window, "Panel1").isVisible());
  EXPECT_EQ(progress.value(), 1);
  EXPECT_EQ(
      LabelsOf(desktop::FindChild<QWidget>(window, "Panel2")),
      (std::vector<QString>{
          "Información de la aplicación ", "Especifique la información básica para su aplicación. ",
          "Carpeta &destino:", "Ejemplo:  /opt/ServidorQorin", "&Puerto:",
          "Ingrese el puerto de salida con el cual se utilizar el servicio. Ejemplo: 8080"}));
  auto& folder = desktop::FindChild<QLineEdit>(window, "eCarpetaDestino");
  auto& port = desktop::FindChild<QLineEdit>(window, "ePuerto");
  EXPECT_EQ(folder.text(), "/opt/ServidorQorin");
  EXPECT_EQ(port.text(), "8080");
  EXPECT_EQ(QApplication::focusWidget(), &folder);
  folder.selectAll();
  // selectAll followed by typed keys replaces the default folder with one below the scratch folder
  // whose name holds a space.
  QTest::keyClicks(&folder, QString::fromStdString(world_.FolderNamed("Servidor Qorin").string()));
  // A leading space is accepted and the port is written trimmed, as the check of puerto.txt shows,
  // whereas the trailing space in ARefusedFieldKeepsThePanelAndItsButton is refused.
  port.setText(QStringLiteral(" 8181"));

  Press("btnPaso2");
  EXPECT_TRUE(desktop::FindChild<QWidget>(window, "Panel3").isVisible());
  EXPECT_EQ(progress.value(), 2);
  // Accepting panel 2 writes the port to puerto.txt in the chosen folder, ending in CRLF.
  EXPECT_EQ(testing::ReadFile(world_.FolderNamed("Servidor Qorin") / "puerto.txt"), "8181\r\n");
  EXPECT_EQ(LabelsOf(desktop::FindChild<QWidget>(window, "Panel3")),
            (std::vector<QString>{
                "Información del DNS",
                "Indique el nombre del dominio con el cual será utilizada la aplicación",
                "&Nombre del servidor: ", "Ejemplo:", "http://localhost"}));
  EXPECT_EQ(desktop::FindChild<QLineEdit>(window, "eNomServidor").text(), "http://localhost");

  Press("btnPaso3");
  EXPECT_TRUE(desktop::FindChild<QWidget>(window, "Panel4").isVisible());
  EXPECT_EQ(progress.value(), 3);
  EXPECT_EQ(LabelsOf(desktop::FindChild<QWidget>(window, "Panel4")),
            (std::vector<QString>{
                "Finalización del asistente para la instalación del API",
                "El asistente ha terminado de instalar el API en su sistema.",
                "Haga clic en finalizar para Iniciar la aplicación y cerrar el asistente. "}));
  // btnSalir stays hidden unless the start fails; the test without a service sees it after
  // btnFinal.
  EXPECT_FALSE(desktop::FindChild<QPushButton>(window, "btnSalir").isVisible());

  Press("btnFinal");
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(world_.boxes.messages().empty()) << ::testing::PrintToString(world_.boxes.messages());
  // The prepare script's line comes first, then the program in the chosen folder run with
  // /INSTALL, logged as "$0 $*".
  EXPECT_EQ(world_.Runs(),
            (std::vector<std::string>{
                "prepser",
                (world_.FolderNamed("Servidor Qorin") / "APITarvQorin").string() + " /INSTALL"}));
}

TEST_F(WizardWindowTest, EveryFieldIsNamedByItsLabel) {
  WizardWindow& window = Open();
  for (const char* name : {"eCarpetaDestino", "ePuerto", "eNomServidor"}) {
    auto& field = desktop::FindChild<QLineEdit>(window, name);
    const auto labels = window.findChildren<QLabel*>();
    // Each field must be the buddy of some label, so that label's mnemonic moves focus to it.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
      return label->buddy() == &field;
    })) << name;
  }
}

TEST_F(WizardWindowTest, ARefusedFieldKeepsThePanelAndItsButton) {
  WizardWindow& window = Open();
  Press("btnPaso1");
  // The trailing space makes the port non-numeric, so step 2 stops with one information box and
  // neither the panel nor the progress moves.
  desktop::FindChild<QLineEdit>(window, "ePuerto").setText(QStringLiteral("8080 "));
  Press("btnPaso2");
  EXPECT_EQ(world_.boxes.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kInformation,
                 "El valor del puerto es incorrecto, ingrese un valor numérico."}}));
  EXPECT_TRUE(desktop::FindChild<QWidget>(window, "Panel2").isVisible());
  EXPECT_TRUE(desktop::FindChild<QPushButton>(window, "btnPaso2").isEnabled());
  EXPECT_EQ(desktop::FindChild<QProgressBar>(window, "ProgressBar1").value(), 1);
}

TEST_F(WizardWindowTest, CancelAsksAndOnlyYesCloses) {
  WizardWindow& window = Open();
  // The recorded boxes answer the question without yes, so Press returns with the window still
  // shown; after AnswerQuestionsWith(true) the second cancel closes it, and both presses record
  // the same confirmation.
  Press("btnCancelar1");
  EXPECT_TRUE(window.isVisible());
  world_.boxes.AnswerQuestionsWith(true);
  Press("btnPaso1");
  Press("btnCancelar2");
  EXPECT_FALSE(window.isVisible());
  const RecordedMessage question{MessageKind::kConfirmation,
                                 "¿Esta seguro que desea salir de la aplicación?"};
  EXPECT_EQ(world_.boxes.messages(), (std::vector<RecordedMessage>{question, question}));
}

// Over an installed service, accepting panel 2 as it comes keeps the service's folder and port.
TEST_F(WizardWindowTest, OverAnInstalledServicePanelTwoStartsFromItsFolderAndPort) {
  const fs::path installed = world_.FolderNamed("Servidor instalado");
  fs::create_directory(installed);
  testing::WriteFile(installed / "puerto.txt", "9191\r\n");
  svcctl::ScriptedServiceManager::Script script = testing::StopsAndStarts();
  // Pointing the service's program into the installed folder is what step 1 reads back: panel 2
  // then shows that folder and the port from its puerto.txt without the CRLF, while before step 1
  // the default folder still shows.
  script.program = (installed / "APITarvQorin").string();
  world_.services = svcctl::ScriptedServiceManager(testing::kService, script);
  WizardWindow& window = Open();
  EXPECT_EQ(desktop::FindChild<QLineEdit>(window, "eCarpetaDestino").text(), "/opt/ServidorQorin");
  Press("btnPaso1");
  EXPECT_EQ(desktop::FindChild<QLineEdit>(window, "eCarpetaDestino").text(),
            QString::fromStdString(installed.string()));
  EXPECT_EQ(desktop::FindChild<QLineEdit>(window, "ePuerto").text(), "9191");
}

// SIGTERM during a step that hangs: the program ends the step's wait and its script, and the window
// goes, within a few seconds; as main does once the signal has ended the event loop.
TEST_F(WizardWindowTest,
       EndingTheProgramDuringAHangingStepEndsItsScriptAndTheWindowWithinFiveSeconds) {
  // The prepare script starts a background sleep, writes its process id to helper.pid in the
  // wizard's folder and waits on it, so step 2 hangs until the script is ended.
  world_.WritePrepareScript("sleep 600 &\necho $! > helper.pid\nwait");
  WizardWindow& window = Open();
  Press("btnPaso1");
  desktop::FindChild<QLineEdit>(window, "eCarpetaDestino")
      .setText(QString::fromStdString(world_.FolderNamed("ServidorQorin").string()));
  // Clicked directly rather than through Press, which would wait out the hanging step and then
  // fail.
  QTest::mouseClick(&desktop::FindChild<QPushButton>(window, "btnPaso2"), Qt::LeftButton);
  const fs::path helper_file = world_.wizard_folder / "helper.pid";
  // Waits up to about ten seconds for the pid file, whose contents show that the script is
  // running.
  for (int i = 0; i < 1000 && testing::ReadFile(helper_file).empty(); ++i) QTest::qWait(10);
  ASSERT_TRUE(window.busy());
  const pid_t helper = std::stoi(testing::ReadFile(helper_file));

  const auto start = std::chrono::steady_clock::now();
  // The stop token ends the waits of the ServiceControl and script runner that took it; then
  // boxes_.StopShowing() and destroying the window must together finish within five seconds.
  world_.ending.request_stop();
  boxes_.StopShowing();
  window_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Ended: gone, or a zombie that nobody has reaped yet.
  const auto runs = [&] {
    const std::string stat = testing::ReadFile("/proc/" + std::to_string(helper) + "/stat");
    // The state letter sits two characters after the last ')' of /proc/<pid>/stat, because the
    // command name in parentheses may itself hold ')'; a missing file reads as empty, finds no ')'
    // and counts as not running.
    const std::size_t state = stat.rfind(')');
    return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] != 'Z';
  };
  // Gives the helper up to 200 times 10 ms, two seconds, to end after the window is gone.
  for (int i = 0; i < 200 && runs(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(runs()) << "the script's helper still runs";
}

// A machine where the service does not exist: the install script runs, but the service never
// starts.
class WizardWindowWithoutServiceTest : public WizardWindowTest {
 protected:
  // std::nullopt makes the world's ScriptedServiceManager without the service, so the final step's
  // start fails.
  WizardWindowWithoutServiceTest() : WizardWindowTest(std::nullopt) {}
};

TEST_F(WizardWindowWithoutServiceTest, AFailedStartOffersSalirWhichClosesWithoutAQuestion) {
  WizardWindow& window = Open();
  Press("btnPaso1");
  desktop::FindChild<QLineEdit>(window, "eCarpetaDestino")
      .setText(QString::fromStdString(world_.FolderNamed("q").string()));
  Press("btnPaso2");
  Press("btnPaso3");
  Press("btnFinal");
  // After a failed start the window stays on the last panel with progress at 4 of 4, btnFinal
  // hidden and focus on btnSalir; Salir then closes without a confirmation, leaving only the
  // failure's information box.
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(desktop::FindChild<QPushButton>(window, "btnFinal").isVisible());
  EXPECT_EQ(desktop::FindChild<QProgressBar>(window, "ProgressBar1").value(), 4);
  EXPECT_EQ(QApplication::focusWidget(), &desktop::FindChild<QPushButton>(window, "btnSalir"));
  Press("btnSalir");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(world_.boxes.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kInformation,
                 "El asistente no pudo iniciar el servicio, ingrese a los servicios de "
                 "Windows y actívelo manualmente."}}));
}

}  // namespace
}  // namespace tarv::setup_wizard
