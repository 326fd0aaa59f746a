/*
 * Drives the setup wizard's steps as state kept between calls. Create checks for root, reads
 * Servicio.ini, maps its program to a service name and creates the hidden login. Paso1 stops any
 * installed service and takes over its folder and port. Paso2 checks the typed folder and port,
 * runs the prepare script for an existing service and fills the destination. Paso3 runs the
 * install script there, and Final starts the service. paso_ records the last step that succeeded,
 * and later steps read it along with existe_servicio_ and destination_, so the steps must be
 * called in that order.
 */
#include "setup_wizard/wizard_controller.h"

#include <functional>
#include <optional>

#include "common/port_file.h"
#include "platform/ini/ini_file.h"
#include "platform/registry/name_case.h"
#include "platform/status/result.h"
#include "service/install/install_folder.h"
#include "setup_wizard/install_files.h"
#include "setup_wizard/service_program.h"

namespace tarv::setup_wizard {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kNotRoot =
    "El instalador debe ejecutarse como root (administrador): sin esos permisos no puede registrar el "
    "servicio.";
constexpr std::string_view kServicioIniMissing =
    "Verifique que exista el archivo Servicio.ini en la siguiente ruta: ";
constexpr std::string_view kUnknownProgram =
    "La aplicación indicada en el archivo Servicio.ini no es correcta, verifique su información.";
constexpr std::string_view kNoFolder =
    "La ruta destino es incorrecta. Ingrese un valor para continuar.";
constexpr std::string_view kNoPort =
    "El numero de puerto es incorrecto. Ingrese un valor para continuar.";
constexpr std::string_view kBadPort =
    "El valor del puerto es incorrecto, ingrese un valor numérico.";
constexpr std::string_view kWizardFolder = "Selecciones una ubicación de destino diferente a: ";
constexpr std::string_view kFileFailure = "Error al cargar archivo: ";
constexpr std::string_view kPrepareFailure = "Desinstalar: ";
constexpr std::string_view kNoServerName = "Ingrese el nombre del servidor para continuar.";
constexpr std::string_view kInstallFailure =
    "No fue posible agregar la aplicación como servicio de Windows.\rCierre el instalador  y ejecútelo como "
    "administrador.";
constexpr std::string_view kStartFailure =
    "El asistente no pudo iniciar el servicio, ingrese a los servicios de Windows y actívelo manualmente.";
constexpr std::string_view kCloseQuestion = "¿Esta seguro que desea salir de la aplicación?";

// Folders and scripts get owner write with read and execute for all. Text files get 0644, readable
// by all and written only by the owner.
constexpr mode_t kRootsFolder = 0755;
constexpr mode_t kScriptMode = 0755;
constexpr mode_t kTextMode = 0644;

// Said when the service exists but did not stop: its program is not replaced under it.
std::string NotStoppedMessage(const std::string& service) {
  return "El servicio " + service +
         " no se detuvo, por lo que no es posible reemplazar su programa. Deténgalo y ejecute de nuevo el "
         "instalador.";
}

// The port as puerto.txt receives it: without the blanks typed before it. Nothing when the text is
// not a port that the service's REST host reads (a whole number from 1 to 65535, in decimal
// digits); a blank after the digits makes it none.
std::optional<std::string> PortToWrite(std::string_view typed) {
  // Leading bytes up to and including the space, control characters among them, are dropped, so "
  // 8080" is written as "8080".
  std::size_t first = 0;
  while (first < typed.size() && static_cast<unsigned char>(typed[first]) <= ' ') ++first;
  std::string port(typed.substr(first));
  if (port_file::PortOfLine(port) == 0) return std::nullopt;
  return port;
}

// `folder` as one name: absolute, without "." and ".." parts and without a trailing separator.
fs::path Normal(const fs::path& folder) {
  std::error_code ignored;
  fs::path normal = fs::absolute(folder, ignored).lexically_normal();
  // lexically_normal keeps a trailing separator, so "/opt/app/" has an empty filename and its
  // parent "/opt/app" is taken. The root "/" stays as it is.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

// The folder text as typed, without trailing separators.
std::string_view WithoutTrailingSeparator(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  // A folder made only of separators keeps one: "///" gives "/".
  return folder;
}

}  // namespace

WizardController::WizardController(const Parts& parts) : parts_(parts) {}

bool WizardController::Create() {
  if (!parts_.running_as_root) {
    parts_.boxes.Information(kNotRoot);
    return false;
  }
  const std::string servicio_ini = (parts_.wizard_folder / kServicioIni).string();
  const ini::IniFile file(parts_.files, servicio_ini);
  if (!file.Exists()) {
    parts_.boxes.Information(std::string(kServicioIniMissing) + servicio_ini);
    return false;
  }
  // Unreadable: no program named.
  program_ = file.ReadString("SERVICIO", "APLICACION").value_or("");
  const std::optional<std::string> service = ServiceNameOf(program_);
  if (!service) {
    parts_.boxes.Information(kUnknownProgram);
    return false;
  }
  service_ = *service;
  // The wizard goes on only when the login found at least one connection.
  return parts_.login.Create();
}

void WizardController::Show() {
  // Both counters are reset, so a second Show starts over from panel 1.
  paso_ = 0;
  progress_ = 0;
  ShowPanel(1);
}

void WizardController::ShowPanel(int panel) {
  panel_ = panel;
  step_enabled_ = true;
}

void WizardController::Paso1() {
  step_enabled_ = false;
  // ServiceStop sets existe_servicio_ whether or not the stop succeeded, and Paso2 relies on both
  // values.
  const bool stopped = parts_.service_control.ServiceStop(service_, existe_servicio_);
  // A known service fills in its folder and port even when it did not stop. paso_ then stays below
  // 1, and Paso2 refuses to replace its program.
  if (existe_servicio_ == 1) StartFromInstalled();
  ShowPanel(2);
  if (stopped) paso_ = 1;
  progress_ = 1;
}

void WizardController::StartFromInstalled() {
  const std::optional<fs::path> program = parts_.service_control.InstalledProgram(service_);
  if (!program || !program->has_parent_path()) return;
  carpeta_destino_ = program->parent_path().string();
  const port_file::PortFileResult installed = port_file::ReadPortFile(carpeta_destino_);
  if (installed.outcome == port_file::PortFileResult::Outcome::kPort &&
      port_file::PortOfLine(std::to_string(installed.port)) != 0) {
    puerto_ = std::to_string(installed.port);
  }
}

void WizardController::Paso2(std::string_view carpeta_destino, std::string_view puerto) {
  // Each of these checks shows one message and returns before step_enabled_ and progress_ change,
  // so the user can correct the input and try again.
  if (carpeta_destino.empty()) {
    parts_.boxes.Information(kNoFolder);
    return;
  }
  if (puerto.empty()) {
    parts_.boxes.Information(kNoPort);
    return;
  }
  const std::optional<std::string> port = PortToWrite(puerto);
  if (!port) {
    parts_.boxes.Information(kBadPort);
    return;
  }
  step_enabled_ = false;
  progress_ = 2;

  // A program still running is never replaced; nor is the wizard's own copy, which is the source.
  if (existe_servicio_ == 1 && paso_ != 1) {
    parts_.boxes.Information(NotStoppedMessage(service_));
    return;
  }
  const fs::path typed = Normal(std::string(carpeta_destino));
  if (IsWizardFolder(typed)) {
    // The message names the folder as typed, passed through registry::FoldCase and stripped of
    // trailing separators, not the normalized path.
    parts_.boxes.Information(std::string(kWizardFolder) + "\"" +
                             registry::FoldCase(WithoutTrailingSeparator(carpeta_destino)) + "\"");
    return;
  }
  // From here on the folder's real path: the one checked, written into and named in instalar.sh.
  const fs::path destination = service::RealPath(typed);
  // The folder is checked before the prepare script runs or any file is written.
  if (!UsableBeforeChanging(destination)) return;
  if (existe_servicio_ == 1 && !Desinstalar()) return;
  if (!ExportaDatos(destination, *port)) return;
  // destination_ is set only once the files are in place; Paso3 runs the install script from it.
  destination_ = destination;
  ShowPanel(3);
  paso_ = 2;
}

bool WizardController::IsWizardFolder(const fs::path& destination) const {
  const fs::path wizard = Normal(parts_.wizard_folder);
  // The name comparison comes first. fs::equivalent then also matches the same folder reached by
  // another path, and an error from it counts as not the wizard's folder.
  if (registry::SameName(destination.string(), wizard.string())) return true;
  std::error_code ignored;
  return fs::equivalent(destination, wizard, ignored);
}

bool WizardController::UsableBeforeChanging(const fs::path& destination) {
  // LookUp may find no owner; that empty result is passed on to both checks as it is.
  const std::optional<service::ServiceOwner> owner = parts_.accounts.LookUp(parts_.service_user);
  if (Status usable = service::CheckInstallFolder(destination, program_, owner); !usable.ok()) {
    parts_.boxes.Information(usable.message());
    return false;
  }
  // What "/INSTALL" will take over of an earlier installation, besides the files written anew.
  const Result<service::OpenedFolder> earlier =
      service::OpenInstallFolder(destination, program_, owner, false, nullptr);
  // An earlier installation is checked only when the folder opens; a folder that does not open
  // here is no reason to stop.
  if (earlier.ok()) {
    if (Status entries = service::CheckHandOver(*earlier, program_, true); !entries.ok()) {
      parts_.boxes.Information(std::string(kFileFailure) + entries.message());
      return false;
    }
  }
  // The program beside the wizard is the copy's source, so it must be readable before anything
  // changes.
  if (Status readable = CheckReadable(parts_.wizard_folder / program_); !readable.ok()) {
    parts_.boxes.Information(std::string(kFileFailure) + readable.message());
    return false;
  }
  return true;
}

bool WizardController::Desinstalar() {
  const Status prepared = parts_.scripts.Run(parts_.wizard_folder / kPrepareScript);
  if (prepared.ok()) return true;
  parts_.boxes.Information(std::string(kPrepareFailure) + prepared.message());
  return false;
}

bool WizardController::ExportaDatos(const fs::path& destination, std::string_view port) {
  const Status filled = FillDestination(destination, port);
  if (filled.ok()) return true;
  parts_.boxes.Information(std::string(kFileFailure) + filled.message());
  return false;
}

Status WizardController::FillDestination(const fs::path& destination, std::string_view port) {
  const Result<service::OpenedFolder> opened =
      service::OpenInstallFolder(destination, program_, parts_.accounts.LookUp(parts_.service_user),
                                 true, parts_.between_check_and_change);
  if (!opened.ok()) return opened.status();
  const service::OpenedFolder& folder = *opened;
  // The steps run in this order and the first failure returns at once, leaving the later files
  // unwritten. The folder is made root's before leftovers go and files are written.
  const std::function<Status()> steps[] = {
      // Root's alone while the wizard works in it; "/INSTALL" gives the service its part.
      [&] { return folder.Set(0, 0, kRootsFolder); },
      [&] {
        return folder.RemoveLeftovers({program_, kInstallScript, kPortFile});
      },
      [&] { return ReplaceWithCopy(folder, program_, parts_.wizard_folder / program_); },
      [&] {
        return CopyMissingFiles(parts_.wizard_folder / kPicturesFolder, folder, kPicturesFolder);
      },
      [&] {
        // The script receives the program's path under the resolved destination, the path that
        // Paso2 checked.
        return ReplaceWithText(folder, kInstallScript, InstallScriptText(destination / program_),
                               kScriptMode);
      },
      [&] { return ReplaceWithText(folder, kPortFile, PortFileText(port), kTextMode); },
  };
  for (const std::function<Status()>& step : steps) {
    if (Status done = step(); !done.ok()) return done;
  }
  return Status::OK();
}

void WizardController::Paso3(std::string_view nom_servidor) {
  if (nom_servidor.empty()) {
    parts_.boxes.Information(kNoServerName);
    return;
  }
  // Only the presence of a server name is checked; the name itself is not used here.
  step_enabled_ = false;
  const Status installed = Instalar();
  if (installed.ok()) {
    ShowPanel(4);
    paso_ = 3;
  } else {
    parts_.boxes.Information(std::string(kInstallFailure) + "\r" + installed.message());
  }
  // progress_ reaches 3 whether or not the install succeeded, while paso_ moves only on success.
  progress_ = 3;
}

Status WizardController::Instalar() { return parts_.scripts.Run(destination_ / kInstallScript); }

void WizardController::Final() {
  step_enabled_ = false;
  // A failed start shows the message and sets salir_shown_. ended_ holds the outcome, and paso_
  // reaches 4 either way.
  const bool started = parts_.service_control.ServiceStart(service_);
  if (!started) {
    parts_.boxes.Information(kStartFailure);
    salir_shown_ = true;
  }
  ended_ = started;
  paso_ = 4;
  progress_ = 4;
}

// Before Final has run, closing asks for confirmation; once paso_ is 4 the wizard closes without
// asking.
bool WizardController::MayClose() { return paso_ >= 4 || parts_.boxes.Confirm(kCloseQuestion); }

}  // namespace tarv::setup_wizard
