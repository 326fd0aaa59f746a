// The installation wizard "Instalación del API Qorin" without its window: the four steps that stop
// the service, put its program into a folder, register it and start it, and the wizard's state
// between them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/desktop/message_boxes.h"
#include "platform/ini/file_system.h"
#include "platform/status/status.h"
#include "service/install/opened_folder.h"
#include "service/install/service_accounts.h"
#include "setup_wizard/hidden_login.h"
#include "setup_wizard/service_control.h"
#include "setup_wizard/shell_script_runner.h"

namespace tarv::setup_wizard {

// Each step is one call, made by its button; the window shows the state that the call leaves. Every
// failure has been reported through the message boxes when a call returns, and leaves the wizard on
// its panel with the step's button disabled, so the wizard can then only be left. There is no way
// back to an earlier panel.
class WizardController {
 public:
  // What the fields of panels 2 and 3 start with when no service is installed.
  static constexpr std::string_view kCarpetaDestino = "/opt/ServidorQorin";
  static constexpr std::string_view kPuerto = "8080";
  static constexpr std::string_view kNomServidor = "http://localhost";
  // The script beside the wizard that prepares an installed service for the replacement of its
  // program.
  static constexpr std::string_view kPrepareScript = "prepser.sh";
  // The folder of the REST index page's pictures, beside the service program.
  static constexpr std::string_view kPicturesFolder = "img";

  struct Parts {
    // The folder of the wizard, which holds Servicio.ini, the service program and prepser.sh.
    std::filesystem::path wizard_folder;
    // Whether the wizard runs as root, which registering a service needs.
    bool running_as_root = false;
    desktop::MessageBoxes& boxes;
    ini::FileSystem& files;
    HiddenLogin& login;
    ServiceControl& service_control;
    ShellScriptRunner& scripts;
    // Who the service's user is, should it exist: a folder of an earlier installation is partly
    // its.
    service::ServiceAccounts& accounts;
    std::string service_user = service::kServiceUser;
    // Sees each entry of the destination between its check and its change
    // (service::OpenedFolder::Hook).
    service::OpenedFolder::Hook between_check_and_change = nullptr;
  };

  // Every part must outlive the controller.
  explicit WizardController(const Parts& parts);

  // The wizard's creation, before its window shows. Checks that it runs as root, reads Servicio.ini
  // and looks its program up in the service table, then creates the hidden login. False when the
  // wizard must end, after saying why.
  bool Create();

  // The window shows: no step reached, panel 1, no progress.
  void Show();

  // "Siguiente >" of panel 1: stops the service when it exists, then goes on to panel 2 in any
  // case. When the service exists, the fields of panel 2 start from its folder and the port of its
  // puerto.txt, so that accepting them keeps the service where the platform finds it.
  void Paso1();
  // "Siguiente >" of panel 2: checks the fields, then, before anything changes, that the folder
  // `carpeta_destino` can be the service's and that the program beside the wizard can be read; lets
  // prepser.sh prepare an existing service, then, in the folder (the real one, links resolved) made
  // root's alone, copies the program and writes instalar.sh and puerto.txt (with `puerto` trimmed),
  // each through the folder it checked (service::OpenedFolder); then panel 3.
  void Paso2(std::string_view carpeta_destino, std::string_view puerto);
  // "Siguiente >" of panel 3: runs instalar.sh in the destination, which registers the service;
  // then panel 4. `nom_servidor` must not be empty and serves nothing further.
  void Paso3(std::string_view nom_servidor);
  // "Finalizar": starts the service. Then the wizard has ended (ended()), or, when the start
  // failed, offers "Salir" instead of "Finalizar".
  void Final();

  // Whether the window may close now: at once once the last step was taken, otherwise only when the
  // person confirms the question.
  bool MayClose();

  // The step reached, 0 to 4 (1 only when the stop succeeded).
  int paso() const { return paso_; }
  // 1 when step 1 found the service on this machine, else 0.
  int existe_servicio() const { return existe_servicio_; }
  // The panel shown, 1 to 4.
  int panel() const { return panel_; }
  // The progress bar's value, 0 to kSteps.
  int progress() const { return progress_; }
  static constexpr int kSteps = 4;
  // Whether the shown panel's step button ("Siguiente >" or "Finalizar") can still be pressed.
  bool step_enabled() const { return step_enabled_; }
  // Whether panel 4 offers "Salir" in place of "Finalizar" (after a failed start).
  bool salir_shown() const { return salir_shown_; }
  // True once the service started: the window closes without a question.
  bool ended() const { return ended_; }
  // The name of the service installed ("API_TARV_QORIN"); empty before Create.
  const std::string& service() const { return service_; }
  // What the fields of panel 2 start with: kCarpetaDestino and kPuerto, or the installed service's.
  const std::string& carpeta_destino() const { return carpeta_destino_; }
  const std::string& puerto() const { return puerto_; }

 private:
  // Whether `destination` can be the service's folder and the program to copy can be read, checked
  // before prepser.sh stops anything. False after saying why.
  bool UsableBeforeChanging(const std::filesystem::path& destination);
  // Desinstalar: runs prepser.sh from the wizard's folder. False after saying why.
  bool Desinstalar();
  // ExportaDatos: the folder (without the temporary files an interrupted run left), the program
  // copy, its pictures, instalar.sh and puerto.txt (FillDestination). False after saying why.
  bool ExportaDatos(const std::filesystem::path& destination, std::string_view port);
  // Opens `destination` for the installation, makes it root's alone and puts the files into it;
  // stops at the first failure, which says why, for after the wizard's own words.
  Status FillDestination(const std::filesystem::path& destination, std::string_view port);
  // Instalar: runs instalar.sh in the destination; fails as ShellScriptRunner::Run does.
  Status Instalar();
  // Whether `destination` is the wizard's own folder, in any letter case or by another name.
  bool IsWizardFolder(const std::filesystem::path& destination) const;
  // The folder and port of the installed service, as far as they can be read, for panel 2.
  void StartFromInstalled();
  // Shows panel `panel` with its step button enabled.
  void ShowPanel(int panel);

  const Parts parts_;
  std::string program_;  // gNomAPI: the file name of the service program
  std::string service_;
  std::filesystem::path destination_;
  std::string carpeta_destino_{kCarpetaDestino};
  std::string puerto_{kPuerto};

  int paso_ = 0;
  int existe_servicio_ = 0;
  int panel_ = 1;
  int progress_ = 0;
  bool step_enabled_ = true;
  bool salir_shown_ = false;
  bool ended_ = false;
};

}  // namespace tarv::setup_wizard
