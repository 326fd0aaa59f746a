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
using testing::FailedWith;
using testing::FakeAccounts;
using testing::FakeSystemd;
using testing::IsOk;
using testing::kNobody;
using testing::kNogroup;
using testing::ReadFile;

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
    EXPECT_TRUE(FailedWith(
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
  const Case cases[] = {
      {"Conexion.ini", link("shadow"), " es un enlace simbólico"},
      {"Conexion.ini", hard_link, " tiene 2 nombres (enlaces duros)"},
      {"instalar.sh", hard_link, " tiene 2 nombres (enlaces duros)"},
      {"img", link(""), " es un enlace simbólico"},
      {"img/logo_qorin.png", link("logo_qorin.png"), " es un enlace simbólico"},
      {"puerto.txt",
       [](const fs::path& entry, const fs::path&) {
         fs::remove(entry);
         ASSERT_EQ(mkfifo(entry.c_str(), 0644), 0);
       },
       " no es un archivo común"},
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
    EXPECT_EQ(said.kind(), Status::Kind::kFailed) << c.entry;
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
TEST_F(HandOverTest, AnEntrySwappedBetweenItsCheckAndItsChangeLeavesEverythingElseAlone) {
  struct Case {
    const char* entry;   // swapped when root has checked it
    const char* target;  // what the link put in its place points to, in the outside folder
  };
  const Case cases[] = {
      {"Conexion.ini", "shadow"},
      {"img", ""},
      {"img/logo_qorin.png", "logo_qorin.png"},
      {"", ""},  // the folder itself
  };
  for (const Case& c : cases) {
    const fs::path entry = *c.entry == '\0' ? folder_ : folder_ / c.entry;
    const fs::path swapped = entry.string() + ".swap";
    const std::vector<EntryFacts> outside = Outside();
    bool swapped_once = false;
    const Status said = Install([&](const std::string& path) {
      if (path != entry.string() || swapped_once) return;
      swapped_once = true;
      fs::create_symlink(outside_ / c.target, swapped);
      Exchange(entry, swapped);
    });
    EXPECT_TRUE(swapped_once) << c.entry;
    EXPECT_TRUE(IsOk(said)) << c.entry;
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
