/*
 * Tests WizardController through WizardWorld, which supplies the wizard's folder, a scripted
 * service manager, recorded message boxes, a log of what scripts and the program ran, a root flag
 * and a hook between checks and changes. The wizard is driven as its panels are: Create checks
 * root, Servicio.ini and connections; Paso1 stops an installed service and reads its folder and
 * port; Paso2 validates the destination and port, runs prepser.sh only when the service exists,
 * then writes the program, pictures, instalar.sh and puerto.txt; Paso3 runs instalar.sh; Final
 * starts the service; MayClose asks before the end. Most checks compare State's one-line summary,
 * the messages shown and the files left.
 */
#include "setup_wizard/wizard_controller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "setup_wizard/install_files.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;
using desktop::MessageKind;
using desktop::RecordedMessage;
using testing::ReadFile;
using testing::WizardWorld;
using testing::WriteFile;

// Builds the information-kind message most refusals in this file are shown as.
RecordedMessage Info(const std::string& text) { return {MessageKind::kInformation, text}; }

// Paso3's failure message starts with this text, followed by "\r" and the runner's description of
// how instalar.sh ended.
constexpr char kInstallFailure[] =
    "No fue posible agregar la aplicación como servicio de Windows.\rCierre el instalador  y ejecútelo como "
    "administrador.";

// The wizard's state in one line, for comparisons that show every field.
std::string State(const WizardController& wizard) {
  // Salir and terminado appear only when set, so one string comparison checks every field at once
  // and shows them all when it fails.
  return "paso " + std::to_string(wizard.paso()) + ", existe " +
         std::to_string(wizard.existe_servicio()) + ", panel " + std::to_string(wizard.panel()) +
         ", progreso " + std::to_string(wizard.progress()) +
         (wizard.step_enabled() ? ", botón activo" : ", botón inactivo") +
         (wizard.salir_shown() ? ", Salir" : "") + (wizard.ended() ? ", terminado" : "");
}

TEST(WizardStartTest, ServicioIniNamesTheProgramExactly) {
  struct Case {
    const char* what;
    const char* servicio_ini;  // nullptr: no file
    std::vector<RecordedMessage> messages;
  };
  WizardWorld probe;
  const std::string path = (probe.wizard_folder / "Servicio.ini").string();
  const RecordedMessage unknown = Info(
      "La aplicación indicada en el archivo Servicio.ini no es correcta, verifique su información.");
  // The APLICACION value must name the program exactly: another letter case or a .exe name is
  // refused. The section and key match in any letter case, and blanks around the value are
  // trimmed.
  const Case cases[] = {
      {"missing",
       nullptr,
       {Info("Verifique que exista el archivo Servicio.ini en la siguiente ruta: " + path)}},
      {"other letter case", "[SERVICIO]\nAPLICACION=apitarvqorin\n", {unknown}},
      {"Windows name", "[SERVICIO]\nAPLICACION=APITarvQorin.exe\n", {unknown}},
      {"no key", "[SERVICIO]\nPROGRAMA=APITarvQorin\n", {unknown}},
      {"key in any case, blanks around", "[servicio]\naplicacion = APITarvQorin \n", {}},
  };
  for (const Case& c : cases) {
    WizardWorld world;
    // Each world's Servicio.ini is removed first, so only the case's file, if any, is read.
    fs::remove(world.wizard_folder / "Servicio.ini");
    if (c.servicio_ini != nullptr) WriteFile(world.wizard_folder / "Servicio.ini", c.servicio_ini);
    // The folder of each world differs; the missing file's message names its own.
    std::vector<RecordedMessage> expected = c.messages;
    if (c.servicio_ini == nullptr) {
      expected = {Info("Verifique que exista el archivo Servicio.ini en la siguiente ruta: " +
                       (world.wizard_folder / "Servicio.ini").string())};
    }
    // Create returns true only when no message is shown.
    EXPECT_EQ(world.wizard().Create(), expected.empty()) << c.what;
    EXPECT_EQ(world.boxes.messages(), expected) << c.what;
    // Nothing after the message runs: the login is not created.
    EXPECT_EQ(fs::exists(world.wizard_folder / "ConfigQX.ini"), expected.empty()) << c.what;
  }
}

TEST(WizardStartTest, TheHiddenLoginNeedsAConnection) {
  WizardWorld world;
  // With this registry.reg, the wizard finds no connection, and Create fails with a plain message
  // after writing ConfigQX.ini's defaults.
  world.scratch.Write("registry.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip]\n");
  EXPECT_FALSE(world.wizard().Create());
  EXPECT_EQ(world.boxes.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kPlain,
                 "No existen Conexiones!\rSe recomienda ejecutar como administrador."}}));
  // The login's creation has run: ConfigQX.ini holds its defaults beside the wizard.
  EXPECT_EQ(ReadFile(world.wizard_folder / "ConfigQX.ini"),
            "[CONEXION]\nUSUARIO=SYSDBA\nCONEXION=0\n");
}

TEST(WizardStartTest, AStartThatSucceedsShowsPanelOneAndKeepsConfigQx) {
  WizardWorld world;
  // A ConfigQX.ini already beside the wizard is left byte for byte as it was.
  WriteFile(world.wizard_folder / "ConfigQX.ini", "[CONEXION]\nUSUARIO=ADMIN\nCONEXION=3\n");
  WizardController& wizard = world.CreatedWizard();
  EXPECT_TRUE(world.boxes.messages().empty());
  EXPECT_EQ(wizard.service(), "API_TARV_QORIN");
  // A successful Create leaves the wizard on panel 1 with no step done and the service not yet
  // looked up.
  EXPECT_EQ(State(wizard), "paso 0, existe 0, panel 1, progreso 0, botón activo");
  EXPECT_EQ(ReadFile(world.wizard_folder / "ConfigQX.ini"),
            "[CONEXION]\nUSUARIO=ADMIN\nCONEXION=3\n");
}

TEST(WizardStartTest, WithoutRootTheWizardSaysSoAtOnce) {
  WizardWorld world;
  // Without root, Create fails with one information message naming root, before ConfigQX.ini is
  // written.
  world.running_as_root = false;
  EXPECT_FALSE(world.wizard().Create());
  ASSERT_EQ(world.boxes.messages().size(), 1u);
  EXPECT_EQ(world.boxes.messages()[0].kind, MessageKind::kInformation);
  EXPECT_NE(world.boxes.messages()[0].text.find("root"), std::string::npos);
  EXPECT_FALSE(fs::exists(world.wizard_folder / "ConfigQX.ini"));
}

// The wizard of a machine without the service, on panel 2.
class FirstInstallationTest : public ::testing::Test {
 protected:
  // world_ is declared before wizard_, so the reference binds to a wizard the world has already
  // created. Paso1 on a world without the service moves it to panel 2.
  FirstInstallationTest() : wizard_(world_.CreatedWizard()) { wizard_.Paso1(); }

  WizardWorld world_;
  WizardController& wizard_;
};

TEST_F(FirstInstallationTest, AnAbsentServiceStillLeadsToPanelTwo) {
  EXPECT_EQ(State(wizard_), "paso 0, existe 0, panel 2, progreso 1, botón activo");
  // No stop is requested for a service the manager does not know.
  EXPECT_EQ(world_.services.stop_requests(), 0);
  EXPECT_TRUE(world_.boxes.messages().empty());
}

TEST_F(FirstInstallationTest, ThePortMustBeOneTheServiceReads) {
  struct Case {
    const char* port;
    const char* message;  // nullptr: accepted
  };
  // The port must be plain decimal digits naming a nonzero port: trailing blanks, signs, hex and
  // 70000 are refused. Leading blanks are accepted, as CopiesTheProgram... shows with "  8080". An
  // empty field has its own message.
  const Case cases[] = {
      {"", "El numero de puerto es incorrecto. Ingrese un valor para continuar."},
      {"abc", "El valor del puerto es incorrecto, ingrese un valor numérico."},
      {"8080 ", "El valor del puerto es incorrecto, ingrese un valor numérico."},
      {" ", "El valor del puerto es incorrecto, ingrese un valor numérico."},
      {"0", "El valor del puerto es incorrecto, ingrese un valor numérico."},
      {"70000", "El valor del puerto es incorrecto, ingrese un valor numérico."},
      {"-80", "El valor del puerto es incorrecto, ingrese un valor numérico."},
      {"+80", "El valor del puerto es incorrecto, ingrese un valor numérico."},
      {"$1F", "El valor del puerto es incorrecto, ingrese un valor numérico."},
  };
  const std::string destination = world_.FolderNamed("ServidorQorin").string();
  for (const Case& c : cases) {
    // The boxes are cleared each round so only this case's message is compared.
    world_.boxes.Clear();
    wizard_.Paso2(destination, c.port);
    EXPECT_EQ(world_.boxes.messages(), (std::vector<RecordedMessage>{Info(c.message)})) << c.port;
    // A refused field leaves the button to be pressed again.
    EXPECT_EQ(State(wizard_), "paso 0, existe 0, panel 2, progreso 1, botón activo") << c.port;
  }
  // No refused port created the destination.
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(FirstInstallationTest, AnEmptyFolderIsRefusedFirst) {
  // With both fields empty, only the folder's message is shown: the folder is checked first.
  wizard_.Paso2("", "");
  EXPECT_EQ(world_.boxes.messages(),
            (std::vector<RecordedMessage>{
                Info("La ruta destino es incorrecta. Ingrese un valor para continuar.")}));
  EXPECT_TRUE(wizard_.step_enabled());
}

TEST_F(FirstInstallationTest, CopiesTheProgramAndWritesItsScriptAndPortWithoutPreparing) {
  const fs::path destination = world_.FolderNamed("ServidorQorin");
  // A trailing separator on the folder and leading blanks in the port are accepted; puerto.txt
  // gets the trimmed number ending in CR LF.
  wizard_.Paso2(destination.string() + "/", "  8080");

  EXPECT_TRUE(world_.boxes.messages().empty());
  EXPECT_EQ(State(wizard_), "paso 2, existe 0, panel 3, progreso 2, botón activo");
  // With no installed service, Paso2 goes straight to copying without running prepser.sh.
  EXPECT_TRUE(world_.Runs().empty());  // prepser.sh did not run
  EXPECT_EQ(ReadFile(destination / "APITarvQorin"),
            ReadFile(world_.wizard_folder / "APITarvQorin"));
  // The copy keeps the program's permission bits.
  EXPECT_EQ(fs::status(destination / "APITarvQorin").permissions(),
            fs::status(world_.wizard_folder / "APITarvQorin").permissions());
  EXPECT_EQ(ReadFile(destination / "instalar.sh"),
            "#!/bin/sh\n'" + (destination / "APITarvQorin").string() + "' /INSTALL\n");
  EXPECT_EQ(ReadFile(destination / "puerto.txt"), "8080\r\n");
  EXPECT_EQ(ReadFile(destination / "img" / "logo_qorin.png"), "logo");
  EXPECT_EQ(ReadFile(destination / "img" / "banner_qorin.png"), "banner");
  // Only the files named: no temporary file is left behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(destination))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only these entries exist, so no temporary file from the writes is left.
  EXPECT_EQ(names, (std::vector<std::string>{"APITarvQorin", "img", "instalar.sh", "puerto.txt"}));
}

TEST_F(FirstInstallationTest, PicturesTheAdministratorReplacedStay) {
  const fs::path destination = world_.FolderNamed("ServidorQorin");
  fs::create_directories(destination / "img");
  WriteFile(destination / "img" / "logo_qorin.png", "our own logo");
  // A picture already in img is kept while the missing one is written.
  wizard_.Paso2(destination.string(), "8080");
  EXPECT_EQ(wizard_.panel(), 3);
  EXPECT_EQ(ReadFile(destination / "img" / "logo_qorin.png"), "our own logo");
  EXPECT_EQ(ReadFile(destination / "img" / "banner_qorin.png"), "banner");
}

std::string Upper(std::string text) {
  // Casting to unsigned char keeps toupper's argument in range for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(WizardDestinationTest, TheWizardsOwnFolderIsRefusedUnderAnyName) {
  struct Case {
    const char* what;
    std::function<std::string(WizardWorld&)> typed;
    std::function<std::string(WizardWorld&)> shown;
  };
  // Each case reaches the wizard's own folder by a different path: other case with a trailing
  // separator, through its parent, or through a link. The message shows the typed path
  // upper-cased, without the trailing separator.
  const Case cases[] = {
      {"another letter case and a trailing separator",
       [](WizardWorld& world) { return Upper(world.wizard_folder.string()) + "/"; },
       [](WizardWorld& world) { return Upper(world.wizard_folder.string()); }},
      {"through its parent",
       [](WizardWorld& world) { return world.wizard_folder.string() + "/../instalador"; },
       [](WizardWorld& world) { return Upper(world.wizard_folder.string() + "/../instalador"); }},
      {"through a link",
       [](WizardWorld& world) {
         fs::create_directory_symlink(world.wizard_folder, world.FolderNamed("enlace"));
         return world.FolderNamed("enlace").string();
       },
       [](WizardWorld& world) { return Upper(world.FolderNamed("enlace").string()); }},
  };
  for (const Case& c : cases) {
    WizardWorld world;
    WizardController& wizard = world.CreatedWizard();
    wizard.Paso1();
    const std::string program_before = ReadFile(world.wizard_folder / "APITarvQorin");
    wizard.Paso2(c.typed(world), "8080");
    EXPECT_EQ(world.boxes.messages(),
              (std::vector<RecordedMessage>{Info(
                  "Selecciones una ubicación de destino diferente a: \"" + c.shown(world) + "\"")}))
        << c.what;
    // The refusal advances progress to 2 but leaves panel 2 with the button inactive.
    EXPECT_EQ(State(wizard), "paso 0, existe 0, panel 2, progreso 2, botón inactivo") << c.what;
    // The wizard's own program is untouched and no instalar.sh appears beside it.
    EXPECT_EQ(ReadFile(world.wizard_folder / "APITarvQorin"), program_before) << c.what;
    EXPECT_FALSE(fs::exists(world.wizard_folder / "instalar.sh")) << c.what;
  }
}

TEST(WizardReplacementTest, TheServiceStopsAndPrepserRunsBeforeTheProgramIsReplaced) {
  // The service exists here, so Paso1 sends one stop request and Paso2 runs prepser.sh before
  // copying.
  WizardWorld world(testing::RunningThenStopped());
  const fs::path destination = world.FolderNamed("ServidorQorin");
  fs::create_directory(destination);
  WriteFile(destination / "APITarvQorin", "# version old\n", true);
  WriteFile(destination / "puerto.txt", "9090\r\n");
  // prepser.sh notes which program it found in the destination, then takes its time.
  world.WritePrepareScript(
      "grep '^# version' " + ShellQuoted((destination / "APITarvQorin").string()) + " >> " +
      world.QuotedLog() + "\nsleep 0.2\necho prepared >> " + world.QuotedLog());
  WizardController& wizard = world.CreatedWizard();

  wizard.Paso1();
  EXPECT_EQ(State(wizard), "paso 1, existe 1, panel 2, progreso 1, botón activo");
  EXPECT_EQ(world.services.stop_requests(), 1);

  wizard.Paso2(destination.string(), "8081");
  EXPECT_TRUE(world.boxes.messages().empty()) << ::testing::PrintToString(world.boxes.messages());
  EXPECT_EQ(State(wizard), "paso 2, existe 1, panel 3, progreso 2, botón activo");
  // The log shows prepser.sh saw the old program and finished its 0.2 s sleep before the copy
  // replaced the program. The wizard waits for the script to end before writing.
  EXPECT_EQ(world.Runs(), (std::vector<std::string>{"# version old", "prepared"}));
  EXPECT_EQ(ReadFile(destination / "APITarvQorin"), ReadFile(world.wizard_folder / "APITarvQorin"));
  EXPECT_EQ(ReadFile(destination / "puerto.txt"), "8081\r\n");
}

TEST(WizardReplacementTest, AServiceThatDidNotStopKeepsItsProgram) {
  // The service keeps running and refuses the stop, so Paso1 finds it (existe 1) but leaves paso
  // at 0.
  svcctl::ScriptedServiceManager::Script never_stops = {
      .statuses = {svcctl::ServiceStatus{svcctl::ServiceState::kRunning, 0, {}}},
      .accepts_requests = false};
  WizardWorld world(never_stops);
  const fs::path destination = world.FolderNamed("ServidorQorin");
  fs::create_directory(destination);
  WriteFile(destination / "APITarvQorin", "# version old\n", true);
  WizardController& wizard = world.CreatedWizard();

  wizard.Paso1();
  EXPECT_EQ(State(wizard), "paso 0, existe 1, panel 2, progreso 1, botón activo");
  wizard.Paso2(destination.string(), "8080");
  EXPECT_EQ(world.boxes.messages(),
            (std::vector<RecordedMessage>{
                Info("El servicio API_TARV_QORIN no se detuvo, por lo que no es posible "
                     "reemplazar su programa. Deténgalo y ejecute de nuevo el instalador.")}));
  // Paso2 refuses to replace the program of a service that did not stop. It runs no prepser.sh and
  // keeps the old program.
  EXPECT_EQ(State(wizard), "paso 0, existe 1, panel 2, progreso 2, botón inactivo");
  EXPECT_TRUE(world.Runs().empty());
  EXPECT_EQ(ReadFile(destination / "APITarvQorin"), "# version old\n");
}

TEST(WizardReplacementTest, AFailingPrepserStopsTheStepWithItsReason) {
  WizardWorld world(testing::RunningThenStopped());
  world.WritePrepareScript(
      "echo 'Failed to stop API_TARV_QORIN.service: Access denied' >&2\nexit 4");
  const fs::path destination = world.FolderNamed("ServidorQorin");
  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  wizard.Paso2(destination.string(), "8080");
  // A failing prepser.sh stops the step with "Desinstalar: " and the runner's text. The
  // destination is never created, since the script runs before anything is written there.
  EXPECT_EQ(world.boxes.messages(),
            (std::vector<RecordedMessage>{
                Info("Desinstalar: prepser.sh terminó con el código 4: Failed to stop "
                     "API_TARV_QORIN.service: Access denied")}));
  EXPECT_EQ(State(wizard), "paso 1, existe 1, panel 2, progreso 2, botón inactivo");
  EXPECT_FALSE(fs::exists(destination));
}

TEST(WizardFilesTest, AFailedCopySaysWhyAndLeavesNoPartOfTheProgram) {
  struct Case {
    const char* what;
    const char* destination;  // below the scratch folder
    std::function<void(WizardWorld&, const fs::path& destination)> arrange;
    std::function<std::string(WizardWorld&, const fs::path& destination)> reason;
  };
  // One case removes the program to be copied; the other puts a folder where the copy would land.
  const Case cases[] = {
      {"no program beside the wizard", "ServidorQorin",
       [](WizardWorld& world, const fs::path&) {
         fs::remove(world.wizard_folder / "APITarvQorin");
       },
       [](WizardWorld& world, const fs::path&) {
         return "no se pudo leer " + (world.wizard_folder / "APITarvQorin").string() +
                ": la carpeta o el archivo no existe";
       }},
      {"a folder in the program's place", "ServidorQorin",
       [](WizardWorld&, const fs::path& destination) {
         fs::create_directories(destination / "APITarvQorin" / "dentro");
       },
       [](WizardWorld&, const fs::path& destination) {
         return "no se pudo escribir " + (destination / "APITarvQorin").string() +
                ": la ruta es una carpeta";
       }},
  };
  for (const Case& c : cases) {
    WizardWorld world;
    const fs::path destination = world.FolderNamed(c.destination);
    c.arrange(world, destination);
    WizardController& wizard = world.CreatedWizard();
    wizard.Paso1();
    wizard.Paso2(destination.string(), "8080");
    EXPECT_EQ(world.boxes.messages(),
              (std::vector<RecordedMessage>{
                  Info("Error al cargar archivo: " + c.reason(world, destination))}))
        << c.what;
    // The failed copy advances progress but keeps panel 2 with the button inactive and the step
    // undone.
    EXPECT_EQ(State(wizard), "paso 0, existe 0, panel 2, progreso 2, botón inactivo") << c.what;
    EXPECT_FALSE(fs::exists(destination / "instalar.sh")) << c.what;
    // At most the entry named APITarvQorin remains, which is the arranged folder in the second
    // case; nothing else, not even instalar.sh, is left.
    if (fs::is_directory(destination)) {
      for (const auto& entry : fs::directory_iterator(destination)) {
        EXPECT_EQ(entry.path().filename(), "APITarvQorin")
            << c.what << ": left behind " << entry.path();
      }
    }
  }
}

// What can be checked is checked before prepser.sh stops and disables the installed service: a
// refused folder or a program that cannot be copied leaves the service as it was, and the folder
// untouched.
TEST(WizardFilesTest, AFolderThatCannotBeTheServicesOrAMissingProgramIsRefusedBeforePrepser) {
  struct Case {
    const char* what;
    std::function<fs::path(WizardWorld&)> destination;  // arranged as the case needs
    std::function<std::string(WizardWorld&, const fs::path& destination)> message;
  };
  // The cases cover a folder under /tmp, a system folder, a folder whose parent is missing, a
  // folder holding foreign files, and a missing program. The service exists in every case, so a
  // refusal here shows the check runs before prepser.sh.
  const Case cases[] = {
      {"a folder under /tmp", [](WizardWorld&) { return fs::path("/tmp/x"); },
       [](WizardWorld&, const fs::path&) {
         return std::string(
             "La carpeta /tmp/x está dentro de /tmp o /var/tmp, que el servicio no ve (tiene una "
             "carpeta temporal propia). Elija otra carpeta, por ejemplo /opt/ServidorQorin.");
       }},
      {"a system folder", [](WizardWorld&) { return fs::path("/opt"); },
       [](WizardWorld&, const fs::path&) {
         return std::string(
             "La carpeta /opt es una carpeta del sistema: el servicio necesita una carpeta propia. "
             "Elija otra carpeta, por ejemplo /opt/ServidorQorin.");
       }},
      {"a missing parent", [](WizardWorld& world) { return world.FolderNamed("no/existe"); },
       [](WizardWorld& world, const fs::path& destination) {
         return "La carpeta " + destination.string() + " no se puede crear: no existe la carpeta " +
                world.FolderNamed("no").string() + " que la contiene. Créela o elija otra carpeta.";
       }},
      {"a folder holding other files",
       [](WizardWorld& world) {
         fs::create_directory(world.FolderNamed("datos"));
         WriteFile(world.FolderNamed("datos") / "AD2000.FDB", "company");
         return world.FolderNamed("datos");
       },
       [](WizardWorld&, const fs::path& destination) {
         return "La carpeta " + destination.string() +
                " contiene archivos que no son del servicio (por ejemplo \"AD2000.FDB\"): el servicio se instala "
                "sólo en una carpeta nueva, vacía o que ya es suya. Elija otra carpeta, por ejemplo "
                "/opt/ServidorQorin.";
       }},
      {"no program beside the wizard",
       [](WizardWorld& world) {
         fs::remove(world.wizard_folder / "APITarvQorin");
         return world.FolderNamed("ServidorQorin");
       },
       [](WizardWorld& world, const fs::path&) {
         return "Error al cargar archivo: no se pudo leer " +
                (world.wizard_folder / "APITarvQorin").string() +
                ": la carpeta o el archivo no existe";
       }},
  };
  for (const Case& c : cases) {
    WizardWorld world(testing::RunningThenStopped());
    const fs::path destination = c.destination(world);
    const bool existed = fs::exists(destination);
    WizardController& wizard = world.CreatedWizard();
    wizard.Paso1();
    wizard.Paso2(destination.string(), "8080");
    EXPECT_EQ(world.boxes.messages(),
              (std::vector<RecordedMessage>{Info(c.message(world, destination))}))
        << c.what;
    // Paso1 already stopped the service (paso 1), but Paso2 is refused with progress 2 and the
    // button inactive.
    EXPECT_EQ(State(wizard), "paso 1, existe 1, panel 2, progreso 2, botón inactivo") << c.what;
    EXPECT_TRUE(world.Runs().empty()) << c.what << ": prepser.sh ran";
    // Whether the destination exists is unchanged, and an existing one gets no program.
    EXPECT_EQ(fs::exists(destination), existed) << c.what;
    if (existed) {
      EXPECT_FALSE(fs::exists(destination / "APITarvQorin")) << c.what;
    }
  }
}

// Names that systemd refuses in a unit, or reads as another folder, are refused before the service
// is stopped or anything is made; so is a line break typed into the field.
TEST(WizardDestinationTest, ANameSystemdCannotCarryIsRefusedBeforeAnythingChanges) {
  struct Case {
    const char* name;
    const char* shown;  // as the message names it
    const char* what;
  };
  // Control characters and a byte that is not UTF-8 appear as '?' in the message; the other
  // characters appear as typed.
  const Case cases[] = {
      {"Servidor\nQorin", "Servidor?Qorin",
       "un carácter de control (por ejemplo un salto de línea)"},
      {"Servidor\tQorin", "Servidor?Qorin",
       "un carácter de control (por ejemplo un salto de línea)"},
      {"Servidor$HOME", "Servidor$HOME", "el signo $"},
      {"Servidor \"Qorin\"", "Servidor \"Qorin\"", "comillas"},
      {"l'empresa", "l'empresa", "comillas"},
      {"Servidor\\Qorin", "Servidor\\Qorin", "una barra invertida (\\)"},
      {"Servidor ", "Servidor ", "un espacio al final"},
      {"Servidor\xe9", "Servidor?", "texto que no es UTF-8"},
  };
  for (const Case& c : cases) {
    WizardWorld world(testing::RunningThenStopped());
    const fs::path destination = world.FolderNamed(c.name);
    WizardController& wizard = world.CreatedWizard();
    wizard.Paso1();
    wizard.Paso2(destination.string(), "8080");
    EXPECT_EQ(world.boxes.messages(),
              (std::vector<RecordedMessage>{
                  Info("El nombre de la carpeta " + world.FolderNamed(c.shown).string() +
                       " no lo puede llevar el servicio: contiene " + c.what +
                       ". Elija otra carpeta, por ejemplo /opt/ServidorQorin.")}))
        << c.name;
    // The refused folder is not created, and prepser.sh is not run.
    EXPECT_FALSE(fs::exists(destination)) << c.name;
    EXPECT_TRUE(world.Runs().empty()) << c.name << ": prepser.sh ran";
  }
}

// A destination that a user other than root could change, or whose parent such a user could change,
// is refused and left as it is: anyone could otherwise replace what root runs next.
TEST(WizardDestinationTest, AFolderOthersCanChangeIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& above, const fs::path& folder)> arrange;
    bool names_above;
  };
  // A sticky bit (1777) does not make a writable folder acceptable. names_above tells whether the
  // message must name the parent rather than the destination itself.
  const Case cases[] = {
      {"mode 777", [](const fs::path&, const fs::path& f) { fs::permissions(f, fs::perms(0777)); },
       false},
      {"mode 1777",
       [](const fs::path&, const fs::path& f) { fs::permissions(f, fs::perms(01777)); }, false},
      {"another user's",
       [](const fs::path&, const fs::path& f) { ASSERT_EQ(chown(f.c_str(), 4242, 4242), 0); },
       false},
      {"in a folder of mode 777",
       [](const fs::path& a, const fs::path&) { fs::permissions(a, fs::perms(0777)); }, true},
      {"in a folder of another user",
       [](const fs::path& a, const fs::path&) { ASSERT_EQ(chown(a.c_str(), 4242, 0), 0); }, true},
  };
  for (const Case& c : cases) {
    WizardWorld world(testing::RunningThenStopped());
    const fs::path above = world.FolderNamed("arriba");
    const fs::path destination = above / "ServidorQorin";
    fs::create_directories(destination);
    // The parent is first set to 0755, so only the case's arrange makes it changeable by others.
    fs::permissions(above, fs::perms(0755));
    c.arrange(above, destination);
    struct stat before {};
    ASSERT_EQ(stat(destination.c_str(), &before), 0);
    WizardController& wizard = world.CreatedWizard();
    wizard.Paso1();
    wizard.Paso2(destination.string(), "8080");
    ASSERT_EQ(world.boxes.messages().size(), 1u) << c.what;
    const fs::path named = c.names_above ? above : destination;
    EXPECT_EQ(
        world.boxes.messages()[0].text.rfind(
            "La carpeta " + named.string() + " la pueden modificar otros usuarios además de root",
            0),
        0u)
        << world.boxes.messages()[0].text;
    EXPECT_TRUE(world.Runs().empty()) << c.what << ": prepser.sh ran";
    // The refused destination stays empty, with its mode and owner as they were before the step.
    EXPECT_TRUE(fs::is_empty(destination)) << c.what;
    struct stat after {};
    ASSERT_EQ(stat(destination.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
  }
}

// Whatever takes the checked folder's name after the check, and links in place of the entries the
// wizard writes, are never followed: everything lands in the folder checked, and nothing anywhere
// else.
TEST(WizardFilesTest, WhatIsSwappedOrLinkedAfterTheCheckNeverRedirectsAWrite) {
  struct Case {
    const char* what;
    const char*
        swapped;  // the entry of the destination swapped for a link when the wizard has checked it
  };
  const Case cases[] = {
      {"the folder itself", ""},
      {"the program", "APITarvQorin"},
      {"the pictures' folder", "img"},
      {"the install script", "instalar.sh"},
  };
  for (const Case& c : cases) {
    WizardWorld world;
    const fs::path destination = world.FolderNamed("ServidorQorin");
    const fs::path outside = world.FolderNamed("fuera");
    fs::create_directory(outside);
    WriteFile(outside / "shadow", "de root");
    fs::permissions(outside / "shadow", fs::perms(0600));
    // An empty swapped name means the destination folder itself.
    const fs::path swapped = *c.swapped == '\0' ? destination : destination / c.swapped;
    const fs::path moved = swapped.string() + ".movido";
    bool done = false;
    // The hook runs with the path the wizard just checked. Once per run, it moves the real entry
    // aside and puts a link there: to the outside folder for folders, or to the shadow file for
    // files.
    world.between_check_and_change = [&](const std::string& path) {
      if (path != swapped.string() || done) return;
      done = true;
      if (fs::exists(swapped)) fs::rename(swapped, moved);
      fs::create_symlink(
          *c.swapped == '\0' || std::string(c.swapped) == "img" ? outside : outside / "shadow",
          swapped);
    };
    WizardController& wizard = world.CreatedWizard();
    wizard.Paso1();
    wizard.Paso2(destination.string(), "8080");
    EXPECT_TRUE(done) << c.what;
    // The shadow file's content and mode are unchanged and outside holds nothing new, so no write
    // followed a link.
    EXPECT_EQ(ReadFile(outside / "shadow"), "de root") << c.what;
    EXPECT_EQ(fs::status(outside / "shadow").permissions(), fs::perms(0600)) << c.what;
    std::vector<std::string> outside_names;
    for (const auto& entry : fs::directory_iterator(outside))
      outside_names.push_back(entry.path().filename().string());
    EXPECT_EQ(outside_names, std::vector<std::string>{"shadow"}) << c.what;
  }
}

// An earlier installation gave the service's user its folder and files: the wizard takes the folder
// back and writes what root runs anew, as root's.
TEST(WizardFilesTest, TheFolderOfAnEarlierInstallationIsTakenBackAndWhatRootRunsWrittenAnew) {
  WizardWorld world;
  const fs::path destination = world.FolderNamed("ServidorQorin");
  fs::create_directories(destination / "img");
  WriteFile(destination / "APITarvQorin", "# version old\n", true);
  WriteFile(destination / "instalar.sh", "#!/bin/sh\nid > /tmp/owned\n", true);
  WriteFile(destination / "puerto.txt", "80\r\n");
  for (const char* entry : {"", "APITarvQorin", "instalar.sh", "puerto.txt", "img"}) {
    // lchown changes each entry itself, giving the folder and its files to uid 65534, an owner
    // other than root.
    ASSERT_EQ(lchown((destination / entry).c_str(), 65534, 65534), 0) << entry;
  }
  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  wizard.Paso2(destination.string(), "8080");
  EXPECT_TRUE(world.boxes.messages().empty()) << ::testing::PrintToString(world.boxes.messages());
  // After Paso2, each entry, including the newly written picture, is root's and has no group or
  // other write bit (mask 022).
  for (const char* entry :
       {"", "APITarvQorin", "instalar.sh", "puerto.txt", "img", "img/logo_qorin.png"}) {
    struct stat info {};
    ASSERT_EQ(lstat((destination / entry).c_str(), &info), 0) << entry;
    EXPECT_EQ(info.st_uid, 0u) << entry;
    EXPECT_EQ(info.st_mode & 022, 0u) << entry;
  }
  // instalar.sh is rewritten with the wizard's own text, replacing the earlier contents.
  EXPECT_EQ(ReadFile(destination / "instalar.sh"),
            "#!/bin/sh\n'" + (destination / "APITarvQorin").string() + "' /INSTALL\n");
}

// A link where the pictures' folder should be is refused, named, and left as it is.
TEST(WizardFilesTest, ALinkInPlaceOfThePicturesFolderIsRefused) {
  WizardWorld world;
  const fs::path destination = world.FolderNamed("ServidorQorin");
  fs::create_directories(destination);
  fs::create_directory(world.FolderNamed("fuera"));
  fs::create_directory_symlink(world.FolderNamed("fuera"), destination / "img");
  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  wizard.Paso2(destination.string(), "8080");
  // The message names the link. The link is kept, and its target folder stays empty.
  EXPECT_EQ(world.boxes.messages(),
            (std::vector<RecordedMessage>{
                Info("Error al cargar archivo: " + (destination / "img").string() +
                     " es un enlace simbólico, y la instalación nunca sigue un enlace en la "
                     "carpeta del servicio: bórrelo (lo que señala queda como está) y vuelva "
                     "a intentarlo.")}));
  EXPECT_TRUE(fs::is_symlink(destination / "img"));
  EXPECT_TRUE(fs::is_empty(world.FolderNamed("fuera")));
}

// A second run over an installed service: accepting the fields as they come keeps the service's
// folder and port, where the platform finds it.
TEST(WizardReplacementTest, ASecondRunStartsFromTheInstalledFolderAndPort) {
  struct Case {
    const char* what;
    const char* port_file;  // nullptr: none
    const char* port;
  };
  // The port is taken from puerto.txt only when the file names a valid port; otherwise the default
  // 8080 is used.
  const Case cases[] = {
      {"its port", "9191\r\n", "9191"},
      {"no port file", nullptr, "8080"},
      {"a port file that names no port", "0\r\n", "8080"},
      {"a port file that is no port", "abc\r\n", "8080"},
  };
  for (const Case& c : cases) {
    WizardWorld world;
    const fs::path destination = world.FolderNamed("Servidor instalado");
    fs::create_directories(destination);
    if (c.port_file != nullptr) WriteFile(destination / "puerto.txt", c.port_file);
    svcctl::ScriptedServiceManager::Script installed = testing::RunningThenStopped();
    installed.program = (destination / "APITarvQorin").string();
    // The manager now reports the installed program inside destination, and Paso1 takes the
    // destination folder from that path.
    world.services = svcctl::ScriptedServiceManager(testing::kService, installed);
    WizardController& wizard = world.CreatedWizard();
    // Before Paso1 the fields hold the defaults; the installed folder and port appear only after
    // Paso1 looks up the service.
    EXPECT_EQ(wizard.carpeta_destino(), "/opt/ServidorQorin") << c.what;
    EXPECT_EQ(wizard.puerto(), "8080") << c.what;
    wizard.Paso1();
    EXPECT_EQ(wizard.carpeta_destino(), destination.string()) << c.what;
    EXPECT_EQ(wizard.puerto(), c.port) << c.what;
  }
  // A manager that cannot tell where its service runs leaves the usual fields.
  WizardWorld world(testing::RunningThenStopped());
  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  EXPECT_EQ(wizard.carpeta_destino(), "/opt/ServidorQorin");
  EXPECT_EQ(wizard.puerto(), "8080");
}

// A copy that was cut short left its temporary file: the next run removes it, and only it.
TEST(WizardFilesTest, LeftoversOfAnInterruptedCopyAreRemoved) {
  WizardWorld world;
  const fs::path destination = world.FolderNamed("ServidorQorin");
  fs::create_directory(destination);
  // Files named after one the wizard writes, plus ".tmp.<n>.<n>", are removed. Conexion.ini and a
  // temporary of a file the wizard does not write are kept.
  for (const char* name : {"APITarvQorin.tmp.4711.0", "puerto.txt.tmp.4711.1",
                           "instalar.sh.tmp.12.3", "Conexion.ini", "log_conexion.txt.tmp.99.0"}) {
    WriteFile(destination / name, "x");
  }
  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  wizard.Paso2(destination.string(), "8080");
  EXPECT_TRUE(world.boxes.messages().empty()) << ::testing::PrintToString(world.boxes.messages());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(destination))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"APITarvQorin", "Conexion.ini", "img", "instalar.sh",
                                             "log_conexion.txt.tmp.99.0", "puerto.txt"}));
}

// The wizard taken to panel 3 on a machine without the service, installing into `destination`.
void UpToPanelThree(WizardWorld& world, const fs::path& destination) {
  WizardController& wizard = world.CreatedWizard();
  wizard.Paso1();
  wizard.Paso2(destination.string(), "8080");
  // An ASSERT in a void helper returns only from the helper, so a caller that needs panel 3 must
  // not rely on it to end the test.
  ASSERT_EQ(wizard.panel(), 3) << ::testing::PrintToString(world.boxes.messages());
}

TEST(WizardInstallTest,
     TheInstallScriptRunsTheCopiedProgramFromAFolderWithBlanksAndShellCharacters) {
  WizardWorld world;
  // Backquotes, ;, &, |, * and % would all act in a shell if the path in instalar.sh were not
  // quoted.
  const fs::path destination = world.FolderNamed("Servidor Qorin `x` ;&|*ñ 100%");
  UpToPanelThree(world, destination);
  world.wizard().Paso3("http://localhost");
  EXPECT_TRUE(world.boxes.messages().empty()) << ::testing::PrintToString(world.boxes.messages());
  EXPECT_EQ(State(world.wizard()), "paso 3, existe 0, panel 4, progreso 3, botón activo");
  // The one run logged shows instalar.sh started the copied program by its full path with
  // /INSTALL.
  EXPECT_EQ(world.Runs(),
            (std::vector<std::string>{(destination / "APITarvQorin").string() + " /INSTALL"}));
}

TEST(WizardInstallTest, AFailingInstallScriptIsTheStepsFailureWithItsMessage) {
  WizardWorld world;
  // The program copied in will exit 1 after writing this reason, which the failure message carries
  // after kInstallFailure.
  world.WriteProgram(1, "No se puede instalar el servicio: systemd no responde.");
  UpToPanelThree(world, world.FolderNamed("ServidorQorin"));
  world.wizard().Paso3("http://localhost");
  EXPECT_EQ(world.boxes.messages(),
            (std::vector<RecordedMessage>{
                Info(std::string(kInstallFailure) +
                     "\rinstalar.sh terminó con el código 1: No se puede instalar el "
                     "servicio: systemd no responde.")}));
  // A failed install advances progress to 3 but leaves paso 2 on panel 3 with the button inactive.
  EXPECT_EQ(State(world.wizard()), "paso 2, existe 0, panel 3, progreso 3, botón inactivo");
}

TEST(WizardInstallTest, AnEmptyServerNameIsRefusedBeforeAnythingRuns) {
  WizardWorld world;
  UpToPanelThree(world, world.FolderNamed("ServidorQorin"));
  world.wizard().Paso3("");
  EXPECT_EQ(world.boxes.messages(),
            (std::vector<RecordedMessage>{Info("Ingrese el nombre del servidor para continuar.")}));
  // An empty server name changes nothing: progress stays 2 and the button stays active.
  EXPECT_EQ(State(world.wizard()), "paso 2, existe 0, panel 3, progreso 2, botón activo");
  EXPECT_TRUE(world.Runs().empty());
}

TEST(WizardFinishTest, AStartedServiceEndsTheWizardWithoutAQuestion) {
  // Here the service stops and then starts when asked, so Final sends one start request and ends
  // the wizard.
  WizardWorld world(testing::StopsAndStarts());
  UpToPanelThree(world, world.FolderNamed("ServidorQorin"));
  world.wizard().Paso3("http://localhost");
  world.wizard().Final();
  EXPECT_EQ(State(world.wizard()),
            "paso 4, existe 1, panel 4, progreso 4, botón inactivo, terminado");
  EXPECT_EQ(world.services.start_requests(), 1);
  EXPECT_TRUE(world.wizard().MayClose());
  EXPECT_TRUE(world.boxes.messages().empty());
}

TEST(WizardFinishTest, AFailedStartOffersSalirWhichClosesWithoutAQuestion) {
  WizardWorld world;  // the install "succeeded", yet the service manager knows no service
  UpToPanelThree(world, world.FolderNamed("ServidorQorin"));
  world.wizard().Paso3("http://localhost");
  world.wizard().Final();
  EXPECT_EQ(world.boxes.messages(),
            (std::vector<RecordedMessage>{
                Info("El asistente no pudo iniciar el servicio, ingrese a los servicios de "
                     "Windows y actívelo manualmente.")}));
  // A failed start leaves existe 0 and shows Salir. MayClose then returns true without asking.
  EXPECT_EQ(State(world.wizard()), "paso 4, existe 0, panel 4, progreso 4, botón inactivo, Salir");
  EXPECT_TRUE(world.wizard().MayClose());
  EXPECT_EQ(world.boxes.messages().size(), 1u);  // no question was asked
}

TEST(WizardCloseTest, BeforeTheEndOnlyAYesCloses) {
  WizardWorld world;
  WizardController& wizard = world.CreatedWizard();
  const RecordedMessage question{MessageKind::kConfirmation,
                                 "¿Esta seguro que desea salir de la aplicación?"};
  // Before the end, MayClose asks for confirmation. The first question is answered no, so it
  // returns false.
  EXPECT_FALSE(wizard.MayClose());
  wizard.Paso1();
  world.boxes.AnswerQuestionsWith(true);
  EXPECT_TRUE(wizard.MayClose());
  // Each call asked the same question, and the "yes" that allowed closing did not change the
  // panel.
  EXPECT_EQ(world.boxes.messages(), (std::vector<RecordedMessage>{question, question}));
  EXPECT_EQ(wizard.panel(), 2);
}

}  // namespace
}  // namespace tarv::setup_wizard
