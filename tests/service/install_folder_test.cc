/*
 * Checks CheckInstallFolder and CheckUnitName against real folders made in a scratch folder,
 * comparing each returned Status with the exact message the user would read. System folders and
 * folders under /tmp or /var/tmp are refused even when reached through a symbolic link. A new,
 * empty or own folder is accepted, and one holding a file the service did not put there is
 * refused. A folder left by an earlier installation passes only when the matching service owner is
 * passed in. The message builders and kProgram are shared by the cases so that the expected text
 * matches what the check builds.
 */
#include "service/install/install_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fixtures/testing/installable_scratch_parent.h"
#include "fixtures/testing/scratch_folder.h"
#include "tests/service/support/status_checks.h"

namespace tarv::service {
namespace {

namespace fs = std::filesystem;
using testing::FailedWith;
using testing::IsOk;
using testing::RefusedWith;

// Program name passed to every check. The earlier-installation case puts a file of this name in
// the folder, and a name that only adds .tmp and a single number to it is treated as a foreign
// file.
constexpr char kProgram[] = "APITarvQorin";

// Expected refusal for a system folder. The folder is quoted exactly as given, so "/opt/" and
// "/opt/ServidorQorin/.." keep their trailing slash or dots in the message.
std::string SystemFolder(const std::string& folder) {
  return "La carpeta " + folder +
         " es una carpeta del sistema: el servicio necesita una carpeta propia. Elija otra carpeta, por ejemplo "
         "/opt/ServidorQorin.";
}

// Expected refusal for a folder under /tmp or /var/tmp. Like SystemFolder, it quotes the folder as
// given.
std::string PrivateTemporary(const std::string& folder) {
  return "La carpeta " + folder +
         " está dentro de /tmp o /var/tmp, que el servicio no ve (tiene una carpeta temporal propia). Elija otra "
         "carpeta, por ejemplo /opt/ServidorQorin.";
}

TEST(InstallFolderTest, SystemAndTemporaryFoldersAreRefusedWhateverTheirName) {
  fixture::ScratchFolder scratch(fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER));
  // The links lead to /tmp and /opt, so the cases through them pass only if the check resolves
  // links before judging the folder. Neither link's name hints at where it leads.
  fs::create_directory_symlink("/tmp", scratch.path() / "temporal");
  fs::create_directory_symlink("/opt", scratch.path() / "opcional");
  struct Case {
    std::string folder;
    std::string expected;
  };
  // Folders inside /usr/local, /etc and /root are refused as well as the exact system paths. The
  // link named opcional is refused as a system folder, and a path through temporal is refused as
  // temporary.
  const Case cases[] = {
      {"/", SystemFolder("/")},
      {"/opt", SystemFolder("/opt")},
      {"/opt/", SystemFolder("/opt/")},
      {"/opt/ServidorQorin/..", SystemFolder("/opt/ServidorQorin/..")},
      {"/srv", SystemFolder("/srv")},
      {"/home", SystemFolder("/home")},
      {"/var/lib", SystemFolder("/var/lib")},
      {"/usr/local/bin", SystemFolder("/usr/local/bin")},
      {"/usr/local/ServidorQorin", SystemFolder("/usr/local/ServidorQorin")},
      {"/etc/tarv", SystemFolder("/etc/tarv")},
      {"/root/ServidorQorin", SystemFolder("/root/ServidorQorin")},
      {scratch.PathOf("opcional"), SystemFolder(scratch.PathOf("opcional"))},
      {"/tmp", PrivateTemporary("/tmp")},
      {"/tmp/x", PrivateTemporary("/tmp/x")},
      {"/var/tmp/ServidorQorin", PrivateTemporary("/var/tmp/ServidorQorin")},
      {scratch.PathOf("temporal/ServidorQorin"),
       PrivateTemporary(scratch.PathOf("temporal/ServidorQorin"))},
  };
  // The folder is streamed on failure so the output names the failing case.
  for (const Case& c : cases)
    EXPECT_TRUE(RefusedWith(CheckInstallFolder(c.folder, kProgram), c.expected)) << c.folder;
}

// A folder of its own: new (its parent there), empty, or holding only what the service and its
// installer put there. Anything else there is someone else's.
TEST(InstallFolderTest, OnlyANewEmptyOrOwnFolderIsAccepted) {
  // The cases share one scratch folder, but each case arranges its own subfolder name inside it.
  fixture::ScratchFolder scratch(fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER));
  struct Case {
    std::string what;
    std::string folder;  // in the scratch folder
    // Builds the case's contents before the check. The new case does nothing, so its folder does
    // not exist when checked.
    std::function<void(const fs::path&)> arrange;
    std::string refusal;  // after the folder's path; empty: accepted
  };
  // Creates the folder and any missing parents, then writes a one-byte file for each name.
  const auto put = [](const fs::path& folder, std::initializer_list<const char*> names) {
    fs::create_directories(folder);
    for (const char* name : names) std::ofstream(folder / name) << "x";
  };
  // Shared tail of the foreign-file refusal. The message names one offending file as an example,
  // here AD2000.FDB, the only name in that case that the service does not own.
  const std::string foreign =
      " contiene archivos que no son del servicio (por ejemplo \"AD2000.FDB\"): el servicio se instala sólo en "
      "una carpeta nueva, vacía o que ya es suya. Elija otra carpeta, por ejemplo /opt/ServidorQorin.";
  const Case cases[] = {
      {"new", "nueva", [](const fs::path&) {}, ""},
      {"empty", "vacia", [](const fs::path& f) { fs::create_directory(f); }, ""},
      {"an earlier installation", "anterior",
       [&](const fs::path& f) {
         // Names an installation may leave: program, installer, port and connection files, dated
         // logs, and temporary files with two numeric suffixes. All of them must count as the
         // service's.
         put(f, {"APITarvQorin", "instalar.sh", "puerto.txt", "Conexion.ini", "log_conexion.txt",
                 "Log_Fecha_01_02_26_Hora_10_00.txt", "Log_metodo_M1Fecha_01_02_26.txt",
                 "APITarvQorin.tmp.4711.0", "log_conexion.txt.tmp.12.3"});
         // The img and js subfolders with their files also count as the service's.
         put(f / "img", {"logo_qorin.png", "mi_logo.png"});
         put(f / "js", {"serverfunctions.js"});
       },
       ""},
      {"a foreign file", "datos",
       [&](const fs::path& f) {
         // The program's own file does not make the folder the service's: one foreign file beside
         // it gets the folder refused.
         put(f, {"APITarvQorin", "AD2000.FDB"});
       },
       foreign},
      {"a file that only looks like a leftover", "casi",
       [&](const fs::path& f) { put(f, {"APITarvQorin.tmp.4711"}); },
       " contiene archivos que no son del servicio (por ejemplo \"APITarvQorin.tmp.4711\"): el servicio se "
       "instala sólo en una carpeta nueva, vacía o que ya es suya. Elija otra carpeta, por ejemplo "
       "/opt/ServidorQorin."},
      {"a file in place of the folder", "archivo",
       [](const fs::path& f) { std::ofstream(f) << "x"; },
       " no es una carpeta. Elija otra carpeta, por ejemplo /opt/ServidorQorin."},
  };
  for (const Case& c : cases) {
    const fs::path folder = scratch.path() / c.folder;
    c.arrange(folder);
    // A path that is a file is introduced as a route rather than a folder, so only that case's
    // expected prefix changes.
    const std::string lead = c.what == "a file in place of the folder" ? "La ruta " : "La carpeta ";
    const Status checked = CheckInstallFolder(folder, kProgram);
    // An empty refusal means the folder must be accepted; otherwise the whole message is compared,
    // built from the prefix, the full path and the case's tail.
    EXPECT_TRUE(c.refusal.empty() ? IsOk(checked)
                                  : RefusedWith(checked, lead + folder.string() + c.refusal))
        << c.what;
  }
  // Two levels are missing. The check reports a failure, not a refusal, and names the missing
  // parent rather than the folder itself.
  const fs::path deep = scratch.path() / "no" / "existe";
  EXPECT_TRUE(FailedWith(
      CheckInstallFolder(deep, kProgram),
      "La carpeta " + deep.string() + " no se puede crear: no existe la carpeta " +
          (scratch.path() / "no").string() + " que la contiene. Créela o elija otra carpeta."));
}

// An earlier installation left the folder writable by the service's group (with the sticky bit),
// or, before that, gave it to the service's user: it is the service's own folder, and nobody
// else's.
TEST(InstallFolderTest, TheFolderOfAnEarlierInstallationIsAcceptedOnlyForTheService) {
  fixture::ScratchFolder scratch(fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER));
  // Service owner used only in this test, with a uid and gid other than root's.
  const ServiceOwner service{65534, 65534};
  const fs::path shared = scratch.path() / "grupo";
  fs::create_directory(shared);
  // The shared folder is owned by root and by the service's group, with mode 01770: sticky, full
  // access for owner and group, nothing for others.
  ASSERT_EQ(chown(shared.c_str(), 0, service.gid), 0);
  fs::permissions(shared, fs::perms(01770));
  const fs::path given = scratch.path() / "entregada";
  fs::create_directory(given);
  // The given folder belongs outright to the service's user and group.
  ASSERT_EQ(chown(given.c_str(), service.uid, service.gid), 0);
  for (const fs::path& folder : {shared, given}) {
    // With the matching owner passed, each folder is accepted.
    EXPECT_TRUE(IsOk(CheckInstallFolder(folder, kProgram, service))) << folder;
    // Without an owner, the same folder is refused as writable by others. The rfind at position 0
    // checks only that the message starts with that text.
    const Status refusal = CheckInstallFolder(folder, kProgram);
    EXPECT_EQ(refusal.kind(), Status::Kind::kRefused) << folder;
    EXPECT_TRUE(IsFolderProblem(refusal, FolderProblem::Kind::kWritableByOthers)) << folder;
    EXPECT_EQ(refusal.message().rfind("La carpeta " + folder.string() +
                                          " la pueden modificar otros usuarios además de root",
                                      0),
              0u)
        << refusal.message();
    // A different owner gets exactly the same refusal as no owner at all.
    EXPECT_TRUE(RefusedWith(CheckInstallFolder(folder, kProgram, ServiceOwner{4242, 4242}),
                            refusal.message()))
        << folder;
  }
}

TEST(InstallFolderTest, NamesSystemdCarriesUnchangedAreAccepted) {
  for (const char* folder : {"/opt/ServidorQorin", "/opt/Servidor Qorin",
                             "/srv/mi empresa/100% ñ;`x`&|*", "/opt/ Qorin"}) {
    // Spaces, percent signs, non-ASCII letters and shell characters are all accepted unchanged.
    EXPECT_TRUE(IsOk(CheckUnitName(folder))) << folder;
  }
  // DEL (0x7f) is a control character, so it is refused, and the message shows it as '?'.
  EXPECT_TRUE(RefusedWith(
      CheckUnitName("/opt/a\x7f"),
      "El nombre de la carpeta /opt/a? no lo puede llevar el servicio: contiene un carácter de "
      "control (por ejemplo un salto de línea). Elija otra carpeta, por ejemplo "
      "/opt/ServidorQorin."));
}

}  // namespace
}  // namespace tarv::service
