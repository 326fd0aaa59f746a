// The program's folder after "/INSTALL", as root, with the system account "nobody" playing the
// service's user: what the service owns, what it can still change, and what root changes when
// entries of the folder are links, files with other names, FIFOs, or are swapped while root works.
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/testing/installable_scratch_parent.h"
#include "fixtures/testing/scratch_folder.h"
#include "service/install/service_accounts.h"
#include "service/service_unit.h"
#include "tests/service/support/acl_commands.h"
#include "tests/service/support/entry_facts.h"
#include "tests/service/support/status_checks.h"
#include "tests/service/support/unit_doubles.h"

namespace tarv::service {
namespace {

namespace fs = std::filesystem;
using testing::AsUser;
using testing::EntryFacts;
using testing::ExpectEntries;
using testing::FactsOf;
using testing::FakeAccounts;
using testing::FakeSystemd;
using testing::IsOk;
using testing::kNobody;
using testing::kNogroup;
using testing::ReadFile;
using testing::RefusedWith;

void Write(const fs::path& path, const std::string& contents, mode_t mode) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  fs::permissions(path, fs::perms(mode));
}

// Swaps the entries `a` and `b` at once, as a rename exchange does.
void Exchange(const fs::path& a, const fs::path& b) {
  ASSERT_EQ(renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE), 0) << a;
}

// An installed folder as the wizard leaves it, beside files of root's that are not the service's,
// in a scratch folder that "nobody" may walk through.
class HandOverTest : public ::testing::Test {
 protected:
  HandOverTest() : folder_(scratch_.path() / "ServidorQorin"), outside_(scratch_.path() / "fuera") {
    fs::permissions(scratch_.path(), fs::perms(0755));
    MakeFolders();
  }

  // The folder as the wizard leaves it, and the outside folder, both made afresh.
  void MakeFolders() {
    fs::remove_all(folder_);
    fs::remove_all(outside_);
    fs::create_directories(folder_ / "img");
    Write(folder_ / "APITarvQorin", "#!/bin/sh\necho programa\n", 0755);
    Write(folder_ / "instalar.sh",
          "#!/bin/sh\n'" + (folder_ / "APITarvQorin").string() + "' /INSTALL\n", 0755);
    Write(folder_ / "puerto.txt", "8080\r\n", 0644);
    Write(folder_ / "img" / "logo_qorin.png", "logo", 0644);
    Write(folder_ / "Conexion.ini", "[CONEXION]\nPASSWD=secreto\n", 0644);
    fs::create_directories(outside_);
    Write(outside_ / "shadow", "de root", 0600);
    Write(outside_ / "logo_qorin.png", "de root", 0600);
  }

  Status Install(OpenedFolder::Hook hook = nullptr) {
    FakeSystemd systemd(units_.path());
    FakeAccounts accounts;
    return ServiceUnit(systemd, accounts, kServiceUser, std::move(hook))
        .Install(folder_ / "APITarvQorin");
  }

  // What lies outside the folder, as it is now.
  std::vector<EntryFacts> Outside() const {
    return {FactsOf(outside_), FactsOf(outside_ / "shadow"), FactsOf(outside_ / "logo_qorin.png")};
  }

  fixture::ScratchFolder scratch_{fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER)};
  fixture::ScratchFolder units_;
  fs::path folder_;
  fs::path outside_;
};

TEST_F(HandOverTest, RootOwnsWhatItRunsOrReadsAndTheServiceOnlyWhatItWrites) {
  // What the service made itself on an earlier run: its logs and the JavaScript client.
  fs::create_directory(folder_ / "js");
  Write(folder_ / "js" / "serverfunctions.js", "x", 0640);
  Write(folder_ / "Log_Fecha_01_02_26_Hora_10_00.txt", "x", 0640);
  for (const char* own : {"js", "js/serverfunctions.js", "Log_Fecha_01_02_26_Hora_10_00.txt"}) {
    ASSERT_EQ(lchown((folder_ / own).c_str(), kNobody, kNogroup), 0);
  }
  ASSERT_TRUE(IsOk(Install()));

  ExpectEntries(folder_, {
                             {"", 0, kNogroup, 01770},
                             {"APITarvQorin", 0, 0, 0755},
                             {"instalar.sh", 0, 0, 0755},
                             {"puerto.txt", 0, 0, 0644},
                             {"img", 0, 0, 0755},
                             {"img/logo_qorin.png", 0, 0, 0644},
                             {"Conexion.ini", 0, kNogroup, 0640},
                             {"js", kNobody, kNogroup, 0755},
                             {"js/serverfunctions.js", kNobody, kNogroup, 0640},
                             {"Log_Fecha_01_02_26_Hora_10_00.txt", kNobody, kNogroup, 0640},
                         });
  EXPECT_EQ(ReadFile(folder_ / "Conexion.ini"), "[CONEXION]\nPASSWD=secreto\n");
}

// As the service's user, who could be anyone who took over the REST server: nothing that root runs
// or reads can be changed, replaced or removed; its own logs can still be written.
TEST_F(HandOverTest, TheServicesUserCanChangeNothingThatRootRunsOrReads) {
  ASSERT_TRUE(IsOk(Install()));
  const std::string program = (folder_ / "APITarvQorin").string();
  const std::string script = (folder_ / "instalar.sh").string();
  const auto appends = [](const std::string& path) {
    return [path] {
      const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
      return fd >= 0 && write(fd, "\nid > /tmp/owned\n", 17) == 17;
    };
  };
  // A wrapper of the service's own, renamed over a file of root's.
  const auto replaces = [&](const std::string& path) {
    return [this, path] {
      const std::string wrapper = (folder_ / "Log_wrapper.txt").string();
      const int fd = open(wrapper.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
      if (fd < 0) return false;
      close(fd);
      return rename(wrapper.c_str(), path.c_str()) == 0;
    };
  };
  struct Act {
    const char* what;
    std::function<bool()> act;
  };
  const Act forbidden[] = {
      {"append a line to instalar.sh", appends(script)},
      {"append to the program", appends(program)},
      {"replace the program with a wrapper", replaces(program)},
      {"replace instalar.sh", replaces(script)},
      {"replace puerto.txt", replaces((folder_ / "puerto.txt").string())},
      {"replace Conexion.ini", replaces((folder_ / "Conexion.ini").string())},
      {"write Conexion.ini", appends((folder_ / "Conexion.ini").string())},
      {"remove instalar.sh", [&] { return unlink(script.c_str()) == 0; }},
      {"make the program its own", [&] { return chmod(program.c_str(), 0777) == 0; }},
      {"rename img",
       [&] { return rename((folder_ / "img").c_str(), (folder_ / "img2").c_str()) == 0; }},
      {"replace a picture", appends((folder_ / "img" / "logo_qorin.png").string())},
      {"add a picture",
       [&] { return open((folder_ / "img" / "x.png").c_str(), O_WRONLY | O_CREAT, 0644) >= 0; }},
  };
  for (const Act& a : forbidden) {
    EXPECT_FALSE(AsUser(kNobody, kNogroup, a.act)) << a.what;
  }
  EXPECT_EQ(ReadFile(script), "#!/bin/sh\n'" + program + "' /INSTALL\n");
  EXPECT_EQ(ReadFile(program), "#!/bin/sh\necho programa\n");
  EXPECT_EQ(FactsOf(program).owner, 0u);
  // What the service does write.
  EXPECT_TRUE(AsUser(kNobody, kNogroup, [&] {
    const int fd = open((folder_ / "log_conexion.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    return fd >= 0 && close(fd) == 0;
  }));
  EXPECT_TRUE(AsUser(kNobody, kNogroup,
                     [&] { return open((folder_ / "Conexion.ini").c_str(), O_RDONLY) >= 0; }));
}

// An earlier installation gave the service its folder and every file in it. The wizard writes the
// program, instalar.sh and puerto.txt anew; the pictures and Conexion.ini it keeps are taken back
// by copies of root's, so that one the service's user still holds open for writing changes nothing
// now.
TEST_F(HandOverTest, AnEarlierInstallationThatGaveTheServiceItsFilesIsTakenBack) {
  for (const char* entry : {"", "img", "img/logo_qorin.png", "Conexion.ini"}) {
    ASSERT_EQ(lchown((folder_ / entry).c_str(), kNobody, kNogroup), 0) << entry;
  }
  const int held = open((folder_ / "img" / "logo_qorin.png").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(IsOk(Install()));
  ASSERT_EQ(write(held, "<script>", 8), 8);
  close(held);
  EXPECT_EQ(ReadFile(folder_ / "img" / "logo_qorin.png"), "logo");
  for (const char* entry :
       {"APITarvQorin", "instalar.sh", "puerto.txt", "img", "img/logo_qorin.png"}) {
    EXPECT_EQ(FactsOf(folder_ / entry).owner, 0u) << entry;
    EXPECT_EQ(FactsOf(folder_ / entry).group, 0u) << entry;
  }
  EXPECT_EQ(FactsOf(folder_).owner, 0u);
  EXPECT_EQ(FactsOf(folder_).mode, 01770u);
  EXPECT_EQ(FactsOf(folder_ / "Conexion.ini").owner, 0u);
  EXPECT_EQ(FactsOf(folder_ / "Conexion.ini").mode, 0640u);
  EXPECT_EQ(ReadFile(folder_ / "Conexion.ini"), "[CONEXION]\nPASSWD=secreto\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 5)
      << "no temporary file";
}

// What root runs, or decides by, written by another user: "/INSTALL" takes none of it for root's,
// names it and leaves it as it is. (The service's user can make such a file where root's is
// missing.)
TEST_F(HandOverTest, AFileRootRunsThatAnotherUserWroteIsRefused) {
  for (const char* entry : {"APITarvQorin", "instalar.sh", "puerto.txt"}) {
    MakeFolders();
    const fs::path path = folder_ / entry;
    ASSERT_EQ(lchown(path.c_str(), kNobody, kNogroup), 0);
    const EntryFacts before = FactsOf(path);
    EXPECT_TRUE(RefusedWith(
        Install(), "No se puede instalar el servicio: " + path.string() +
                       " es del usuario nobody, y root no ejecuta ni toma como configuración "
                       "lo que otro usuario pudo escribir: ejecute de nuevo el instalador "
                       "(Tarv_Instalador), que lo escribe de nuevo, o revíselo y devuélvalo a "
                       "root (chown root:root " +
                       path.string() + ")."));
    EXPECT_EQ(FactsOf(path), before) << entry;
    EXPECT_FALSE(fs::exists(units_.path() / "API_TARV_QORIN.service")) << entry;
  }
}

// A link, a file with other names, or a FIFO where a file of the service should be: root follows
// nothing, changes nothing outside, names the entry and leaves it as it is.
TEST_F(HandOverTest, LinksHardLinksAndFifosWhereItsFilesShouldBeAreRefusedAndLeftAlone) {
  struct Case {
    const char* entry;
    std::function<void(const fs::path& entry, const fs::path& outside)> arrange;
    const char* said;
    FolderProblem::Kind problem;
  };
  const auto link = [](const char* target) {
    return [target](const fs::path& entry, const fs::path& outside) {
      fs::remove_all(entry);
      fs::create_symlink(outside / target, entry);
    };
  };
  const auto hard_link = [](const fs::path& entry, const fs::path& outside) {
    fs::remove(entry);
    fs::create_hard_link(outside / "shadow", entry);
  };
  using Problem = FolderProblem::Kind;
  const Case cases[] = {
      {"Conexion.ini", link("shadow"), " es un enlace simbólico", Problem::kLink},
      {"Conexion.ini", hard_link, " tiene 2 nombres (enlaces duros)", Problem::kHardLink},
      {"instalar.sh", hard_link, " tiene 2 nombres (enlaces duros)", Problem::kHardLink},
      {"img", link(""), " es un enlace simbólico", Problem::kLink},
      {"img/logo_qorin.png", link("logo_qorin.png"), " es un enlace simbólico", Problem::kLink},
      {"puerto.txt",
       [](const fs::path& entry, const fs::path&) {
         fs::remove(entry);
         ASSERT_EQ(mkfifo(entry.c_str(), 0644), 0);
       },
       " no es un archivo común", Problem::kNotAFile},
  };
  for (const Case& c : cases) {
    MakeFolders();
    const fs::path entry = folder_ / c.entry;
    c.arrange(entry, outside_);
    const std::vector<EntryFacts> outside = Outside();
    const EntryFacts before = FactsOf(entry);
    const auto start = std::chrono::steady_clock::now();
    const Status said = Install();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.entry;
    EXPECT_EQ(said.kind(), Status::Kind::kRefused) << c.entry;
    EXPECT_TRUE(IsFolderProblem(said, c.problem)) << said.message();
    EXPECT_EQ(
        said.message().rfind("No se puede instalar el servicio: " + entry.string() + c.said, 0), 0u)
        << said.message();
    EXPECT_EQ(Outside(), outside) << c.entry;
    EXPECT_EQ(FactsOf(entry), before) << c.entry;
    EXPECT_EQ(ReadFile(outside_ / "shadow"), "de root") << c.entry;
  }
}

// The race that no check by path survives: the entry checked is swapped for a link to something of
// root's between the check and the change. The change reaches the entry checked and nothing else.
// (The hook sees the folder once, and each entry first when everything is checked and again just
// before it changes.)
TEST_F(HandOverTest, AnEntrySwappedBetweenItsCheckAndItsChangeLeavesEverythingElseAlone) {
  struct Case {
    const char* entry;   // swapped when root has checked it
    const char* target;  // what the link put in its place points to, in the outside folder
    int visit;           // the hook's visit to the entry at which it is swapped
  };
  const Case cases[] = {
      {"Conexion.ini", "shadow", 2},
      {"img", "", 2},
      {"img/logo_qorin.png", "logo_qorin.png", 2},
      {"", "", 1},  // the folder itself
  };
  for (const Case& c : cases) {
    const fs::path entry = *c.entry == '\0' ? folder_ : folder_ / c.entry;
    const fs::path swapped = entry.string() + ".swap";
    const std::vector<EntryFacts> outside = Outside();
    int visits = 0;
    const Status said = Install([&](const std::string& path) {
      if (path != entry.string() || ++visits != c.visit) return;
      fs::create_symlink(outside_ / c.target, swapped);
      Exchange(entry, swapped);
    });
    EXPECT_GE(visits, c.visit) << c.entry;
    EXPECT_TRUE(IsOk(said)) << c.entry << ": " << said.message();
    EXPECT_EQ(Outside(), outside) << c.entry;
    // The entry checked, now under the other name, got what it was to get.
    EXPECT_EQ(FactsOf(swapped).owner, 0u) << c.entry;
    EXPECT_FALSE(FactsOf(swapped).is_link) << c.entry;
    Exchange(entry, swapped);
    fs::remove(swapped);
  }
  EXPECT_EQ(FactsOf(folder_ / "Conexion.ini").mode, 0640u);
  EXPECT_EQ(FactsOf(folder_ / "img" / "logo_qorin.png").owner, 0u);
}

// A re-install that something in the folder refuses leaves the folder, its entries and the unit as
// they were, so that the service runs on writing its logs: whether what it refuses was there
// before (the service's user can make a FIFO named Conexion.ini while the administrator has not
// placed it), or appears once everything was checked.
TEST_F(HandOverTest, ARefusedReinstallLeavesTheFolderItsEntriesAndTheUnitAsTheyWere) {
  struct Case {
    const char* what;
    const char* entry;
    std::function<void(const fs::path& entry)> arrange;
  };
  const auto fifo = [](const fs::path& entry) {
    fs::remove(entry);
    ASSERT_EQ(mkfifo(entry.c_str(), 0644), 0);
  };
  const auto link = [this](const fs::path& entry) {
    fs::remove(entry);
    fs::create_symlink(outside_ / "shadow", entry);
  };
  const auto others = [](const fs::path& entry) {
    ASSERT_EQ(lchown(entry.c_str(), kNobody, kNogroup), 0);
  };
  const Case cases[] = {
      {"a FIFO as Conexion.ini", "Conexion.ini", fifo},
      {"a link as Conexion.ini", "Conexion.ini", link},
      {"a link as puerto.txt", "puerto.txt", link},
      {"another user's puerto.txt", "puerto.txt", others},
      {"another user's instalar.sh", "instalar.sh", others},
      {"a FIFO as a picture", "img/logo_qorin.png", fifo},
      {"a link as a picture", "img/logo_qorin.png", link},
  };
  for (const bool after_the_check : {false, true}) {
    for (const Case& c : cases) {
      MakeFolders();
      ASSERT_TRUE(IsOk(Install()));
      const fs::path unit = units_.path() / "API_TARV_QORIN.service";
      const std::string unit_text = ReadFile(unit);
      const fs::path entry = folder_ / c.entry;
      std::vector<EntryFacts> before;
      const auto facts = [&] {
        std::vector<EntryFacts> all;
        for (const char* name : {"", "APITarvQorin", "instalar.sh", "puerto.txt", "img",
                                 "img/logo_qorin.png", "Conexion.ini"}) {
          all.push_back(FactsOf(folder_ / name));
        }
        return all;
      };
      if (!after_the_check) {
        c.arrange(entry);
        before = facts();
      }
      bool arranged = !after_the_check;
      const Status said = Install([&](const std::string& path) {
        if (arranged || path != entry.string()) return;
        arranged = true;  // at the first visit, when the entry has been checked
        before = facts();
        c.arrange(entry);
      });
      const std::string what = std::string(c.what) + (after_the_check ? " after the check" : "");
      EXPECT_TRUE(arranged) << what;
      EXPECT_EQ(said.kind(), Status::Kind::kRefused) << what;
      EXPECT_EQ(said.message().rfind("No se puede instalar el servicio: " + entry.string(), 0), 0u)
          << what << ": " << said.message();
      if (!after_the_check) {
        EXPECT_EQ(facts(), before) << what;
      } else {
        // Only the entry arranged differs; the folder is the service's again.
        EXPECT_EQ(facts()[0], before[0]) << what;
      }
      EXPECT_EQ(FactsOf(folder_).group, kNogroup) << what;
      EXPECT_EQ(FactsOf(folder_).mode, 01770u) << what;
      EXPECT_EQ(ReadFile(unit), unit_text) << what;
      EXPECT_EQ(ReadFile(outside_ / "shadow"), "de root") << what;
    }
  }
}

// After an installation by "/INSTALL" alone, every name root runs or reads is root's, so that the
// service's user cannot plant one: instalar.sh for this program, puerto.txt without a port, an
// empty img.
TEST_F(HandOverTest, NamesRootRunsOrReadsAreRootsAfterAnyInstallation) {
  for (const char* name : {"instalar.sh", "puerto.txt", "Conexion.ini"}) fs::remove(folder_ / name);
  fs::remove_all(folder_ / "img");
  ASSERT_TRUE(IsOk(Install()));
  EXPECT_EQ(ReadFile(folder_ / "instalar.sh"),
            "#!/bin/sh\n'" + (folder_ / "APITarvQorin").string() + "' /INSTALL\n");
  EXPECT_EQ(ReadFile(folder_ / "puerto.txt"), "0\r\n");
  ExpectEntries(folder_, {
                             {"", 0, kNogroup, 01770},
                             {"instalar.sh", 0, 0, 0755},
                             {"puerto.txt", 0, 0, 0644},
                             {"img", 0, 0, 0755},
                         });
  for (const char* name : {"instalar.sh", "puerto.txt", "img/logo_qorin.png", "img/x.png"}) {
    const std::string path = (folder_ / name).string();
    EXPECT_FALSE(AsUser(kNobody, kNogroup, [&] {
      return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0755) >= 0;
    })) << name;
    EXPECT_FALSE(AsUser(kNobody, kNogroup, [&] { return unlink(path.c_str()) == 0; })) << name;
  }
  EXPECT_FALSE(AsUser(kNobody, kNogroup, [&] { return rmdir((folder_ / "img").c_str()) == 0; }));
  // Conexion.ini is still the administrator's to place.
  EXPECT_FALSE(fs::exists(folder_ / "Conexion.ini"));
  // A second installation keeps what it finds.
  Write(folder_ / "puerto.txt", "8080\r\n", 0644);
  ASSERT_TRUE(IsOk(Install()));
  EXPECT_EQ(ReadFile(folder_ / "puerto.txt"), "8080\r\n");
}

// What another user could have written, root copies no further than its reader reads: 64 KiB of
// Conexion.ini, kServedFileLimit of a picture; a file past that, sparse or not, stops the
// installation at once.
TEST_F(HandOverTest, ACopyOfAnotherUsersFileStopsAtWhatItsReaderTakes) {
  struct Case {
    const char* entry;
    off_t size;
    bool copied;
  };
  constexpr off_t kConexionIni = 64 * 1024;
  constexpr off_t kPicture = 8 * 1024 * 1024;
  const Case cases[] = {
      {"Conexion.ini", kConexionIni, true},        {"Conexion.ini", kConexionIni + 1, false},
      {"Conexion.ini", 512L * 1024 * 1024, false}, {"img/logo_qorin.png", kPicture, true},
      {"img/logo_qorin.png", kPicture + 1, false},
  };
  for (const Case& c : cases) {
    MakeFolders();
    const fs::path entry = folder_ / c.entry;
    const int fd = open(entry.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, c.size), 0);  // sparse: no disk used
    close(fd);
    ASSERT_EQ(lchown(entry.c_str(), kNobody, kNogroup), 0);
    const auto start = std::chrono::steady_clock::now();
    const Status said = Install();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.size;
    if (c.copied) {
      EXPECT_TRUE(IsOk(said)) << c.entry << " " << c.size << ": " << said.message();
      EXPECT_EQ(FactsOf(entry).owner, 0u) << c.size;
      EXPECT_EQ(fs::file_size(entry), static_cast<std::uintmax_t>(c.size));
    } else {
      EXPECT_TRUE(RefusedWith(
          said,
          "No se puede instalar el servicio: " + entry.string() + " mide más de " +
              std::to_string(c.size > kPicture / 2 && std::string(c.entry) != "Conexion.ini" ? 8192
                                                                                             : 64) +
              " KiB, más de lo que lee quien lo usa, y es de otro usuario: "
              "root no lo copia. Revíselo, bórrelo o reemplácelo y vuelva "
              "a intentarlo."))
          << c.entry << " " << c.size;
      EXPECT_EQ(FactsOf(entry).owner, kNobody) << c.size;
    }
  }
}

// A file root would take as its own, whose mode or access list lets another user write it, is
// taken as another user's file: what root runs is refused with the command that clears it, a copy
// of root's replaces a picture or Conexion.ini, whose readers stay root and the service's group.
TEST_F(HandOverTest, AFileThatItsModeOrItsListLetsOthersWriteIsTakenAsAnotherUsersFile) {
  struct Case {
    const char* entry;
    std::function<void(const fs::path&)> arrange;
    const char* refusal;  // after the path; nullptr: copied
  };
  const auto acl = [](const char* options) {
    return [options](const fs::path& f) { testing::Setfacl(options, f); };
  };
  const auto mode = [](mode_t bits) {
    return [bits](const fs::path& f) { fs::permissions(f, fs::perms(bits)); };
  };
  const Case cases[] = {
      {"instalar.sh", acl("-m u:nobody:rwx,m::r-x"),
       " tiene una lista de control de acceso (ACL) que deja modificarlo a otros usuarios (usuario "
       "nobody: rwx), y root no ejecuta ni toma como configuración lo que otro usuario pudo "
       "escribir: ejecute de nuevo el instalador (Tarv_Instalador), que lo escribe de nuevo, o "
       "revíselo y quite esa ACL (setfacl -b "},
      {"puerto.txt", mode(0664),
       " lo pueden modificar otros usuarios además de root (permisos 0664), y root no ejecuta ni "
       "toma como configuración lo que otro usuario pudo escribir: ejecute de nuevo el instalador "
       "(Tarv_Instalador), que lo escribe de nuevo, o revíselo y quíteles ese permiso (chmod go-w "},
      {"APITarvQorin", mode(0757),
       " lo pueden modificar otros usuarios además de root (permisos 0757)"},
      {"Conexion.ini", acl("-m u:nobody:r--"), nullptr},
      {"Conexion.ini", mode(0666), nullptr},
      {"img/logo_qorin.png", acl("-m g:nogroup:rw-"), nullptr},
  };
  for (const Case& c : cases) {
    MakeFolders();
    const fs::path entry = folder_ / c.entry;
    c.arrange(entry);
    const std::string contents = ReadFile(entry);
    const Status said = Install();
    if (c.refusal != nullptr) {
      EXPECT_TRUE(IsFolderProblem(said, FolderProblem::Kind::kOthersFile)) << said.message();
      EXPECT_EQ(said.message().rfind(
                    "No se puede instalar el servicio: " + entry.string() + c.refusal, 0),
                0u)
          << said.message();
      continue;
    }
    ASSERT_TRUE(IsOk(said)) << c.entry << ": " << said.message();
    EXPECT_EQ(ReadFile(entry), contents) << c.entry;
    EXPECT_EQ(FactsOf(entry).owner, 0u) << c.entry;
    EXPECT_EQ(FactsOf(entry).mode & 0022, 0u) << c.entry;
    const std::string listed =
        "getfacl --omit-header --skip-base '" + entry.string() + "' | grep -q .";
    EXPECT_NE(std::system(listed.c_str()), 0) << c.entry << " keeps an access list";
  }
  EXPECT_FALSE(AsUser(kNobody, kNogroup, [&] {
    return open((folder_ / "img" / "logo_qorin.png").c_str(), O_WRONLY) >= 0;
  }));
}

// A port file that never ends or holds 200 MB: "/INSTALL" reads a few bytes of it and goes on.
TEST_F(HandOverTest, AHugePortFileIsReadBoundedInTimeAndMemory) {
  const int fd = open((folder_ / "puerto.txt").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 200L * 1024 * 1024), 0);  // 200 MB of zero bytes, without using the disk
  close(fd);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(IsOk(Install()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 20 * 1024) << "KB more at the peak";
  // No port was read: the unit gets no capability for one.
  EXPECT_EQ(ReadFile(units_.path() / "API_TARV_QORIN.service").find("CAP_NET_BIND_SERVICE"),
            std::string::npos);
}

}  // namespace
}  // namespace tarv::service
