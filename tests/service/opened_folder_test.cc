#include "service/install/opened_folder.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/testing/installable_scratch_parent.h"
#include "fixtures/testing/scratch_folder.h"
#include "tests/service/support/entry_facts.h"
#include "tests/service/support/unit_doubles.h"

namespace tarv::service {
namespace {

namespace fs = std::filesystem;
using ProblemKind = FolderProblem::Kind;
using testing::FactsOf;
using testing::kNobody;
using testing::kNogroup;
using testing::ReadFile;

void Write(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A scratch folder of root's that only root can change, like the folders above an installation.
class OpenedFolderTest : public ::testing::Test {
 protected:
  OpenedFolderTest() { fs::permissions(scratch_.path(), fs::perms(0755)); }

  fs::path Folder(const std::string& name) const { return scratch_.path() / name; }

  // The folder `name`, opened as an installation opens it.
  OpenedFolder Opened(const std::string& name, OpenedFolder::Hook hook = nullptr) {
    OpenedFolder folder;
    const Problem problem = OpenedFolder::Open(Folder(name), {}, true, std::move(hook), folder);
    EXPECT_FALSE(problem) << Describe(*problem);
    return folder;
  }

  fixture::ScratchFolder scratch_{fixture::InstallableScratchParent(TARV_TEST_BUILD_FOLDER)};
};

TEST_F(OpenedFolderTest, OpensOnlyAFolderThatNobodyButRootCanChangeNorAnyFolderAboveIt) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& above, const fs::path& folder)> arrange;
    OpenedFolder::Trust trust;
    std::optional<ProblemKind> refused;
    bool names_above = false;  // the problem names the folder above, not the folder itself
  };
  const auto mode = [](mode_t bits) {
    return [bits](const fs::path&, const fs::path& folder) {
      fs::permissions(folder, fs::perms(bits));
    };
  };
  const auto owner = [](uid_t uid, gid_t gid) {
    return [uid, gid](const fs::path&, const fs::path& folder) {
      ASSERT_EQ(chown(folder.c_str(), uid, gid), 0);
    };
  };
  const OpenedFolder::Trust service{.earlier_owner = kNobody, .writing_group = kNogroup};
  const Case cases[] = {
      {"root's, 755", mode(0755), {}, std::nullopt},
      {"writable by everybody", mode(0777), {}, ProblemKind::kWritableByOthers},
      {"a mount point for everybody", mode(01777), {}, ProblemKind::kWritableByOthers},
      {"writable by a group", mode(0775), {}, ProblemKind::kWritableByOthers},
      {"another user's", owner(4242, 4242), {}, ProblemKind::kWritableByOthers},
      {"the service's group with the sticky bit",
       [](const fs::path&, const fs::path& f) {
         ASSERT_EQ(chown(f.c_str(), 0, kNogroup), 0);
         fs::permissions(f, fs::perms(01770));
       },
       service, std::nullopt},
      {"the service's group without the sticky bit",
       [](const fs::path&, const fs::path& f) {
         ASSERT_EQ(chown(f.c_str(), 0, kNogroup), 0);
         fs::permissions(f, fs::perms(0770));
       },
       service, ProblemKind::kWritableByOthers},
      {"an earlier installation's, the service's", owner(kNobody, kNogroup), service, std::nullopt},
      {"the service's without trusting it",
       owner(kNobody, kNogroup),
       {},
       ProblemKind::kWritableByOthers},
      {"under a folder everybody can write",
       [](const fs::path& above, const fs::path&) { fs::permissions(above, fs::perms(0777)); },
       {},
       ProblemKind::kWritableByOthers,
       true},
      {"under a folder of another user",
       [](const fs::path& above, const fs::path&) {
         ASSERT_EQ(chown(above.c_str(), 4242, 4242), 0);
       },
       {},
       ProblemKind::kWritableByOthers,
       true},
      {"under a link",
       [](const fs::path& above, const fs::path&) {
         fs::rename(above, above.string() + ".real");
         fs::create_directory_symlink(above.string() + ".real", above);
       },
       {},
       ProblemKind::kLink,
       true},
      {"a link itself",
       [](const fs::path&, const fs::path& f) {
         fs::rename(f, f.string() + ".real");
         fs::create_directory_symlink(f.string() + ".real", f);
       },
       {},
       ProblemKind::kLink},
      {"a file",
       [](const fs::path&, const fs::path& f) { fs::remove(f), Write(f, "x"); },
       {},
       ProblemKind::kNotAFolder},
  };
  int number = 0;
  for (const Case& c : cases) {
    const fs::path above = Folder("case" + std::to_string(number++));
    const fs::path folder = above / "ServidorQorin";
    fs::create_directories(folder);
    fs::permissions(above, fs::perms(0755));
    c.arrange(above, folder);
    OpenedFolder opened;
    const Problem problem = OpenedFolder::Open(folder, c.trust, false, nullptr, opened);
    if (!c.refused) {
      EXPECT_FALSE(problem) << c.what << ": " << Describe(*problem);
      EXPECT_EQ(opened.path(), folder.string()) << c.what;
      continue;
    }
    ASSERT_TRUE(problem) << c.what;
    EXPECT_EQ(problem->kind, *c.refused) << c.what << ": " << Describe(*problem);
    EXPECT_EQ(problem->path, (c.names_above ? above : folder).string()) << c.what;
  }
}

TEST_F(OpenedFolderTest, MakesAMissingFolderOnlyWhereTheFolderAboveIsThere) {
  OpenedFolder made;
  ASSERT_FALSE(OpenedFolder::Open(Folder("nueva"), {}, true, nullptr, made));
  EXPECT_EQ(FactsOf(Folder("nueva")).mode, 0755u);
  OpenedFolder deep;
  const Problem problem = OpenedFolder::Open(Folder("no/existe"), {}, true, nullptr, deep);
  ASSERT_TRUE(problem);
  EXPECT_EQ(Describe(*problem), "La carpeta " + Folder("no/existe").string() +
                                    " no se puede crear: no existe la "
                                    "carpeta " +
                                    Folder("no").string() +
                                    " que la contiene. Créela o elija otra carpeta.");
  OpenedFolder missing;
  const Problem absent = OpenedFolder::Open(Folder("ausente"), {}, false, nullptr, missing);
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->kind, ProblemKind::kMissing);
  EXPECT_FALSE(fs::exists(Folder("ausente")));
}

TEST_F(OpenedFolderTest, OpensAsAFileOnlyARegularFileWithoutOtherNames) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  Write(path / "archivo", "x");
  Write(Folder("fuera"), "x");
  fs::create_symlink(Folder("fuera"), path / "enlace");
  fs::create_hard_link(Folder("fuera"), path / "duro");
  ASSERT_EQ(mkfifo((path / "tuberia").c_str(), 0644), 0);
  fs::create_directory(path / "sub");
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  (path / "enchufe").string().copy(address.sun_path, sizeof(address.sun_path) - 1);
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::pair<const char*, std::optional<ProblemKind>> cases[] = {
      {"archivo", std::nullopt},           {"ausente", ProblemKind::kMissing},
      {"enlace", ProblemKind::kLink},      {"duro", ProblemKind::kHardLink},
      {"tuberia", ProblemKind::kNotAFile}, {"sub", ProblemKind::kNotAFile},
      {"enchufe", ProblemKind::kNotAFile},
  };
  for (const auto& [name, refused] : cases) {
    OpenedFile file;
    const Problem problem = folder.OpenFile(name, file);
    EXPECT_EQ(problem ? std::optional<ProblemKind>(problem->kind) : std::nullopt, refused) << name;
    if (problem) {
      EXPECT_EQ(problem->path, (path / name).string()) << name;
    }
  }
  close(listening);
}

TEST_F(OpenedFolderTest, ReplacingPutsANewFileOfRootsInPlaceOfWhateverHadTheNameAndFollowsNothing) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  Write(Folder("fuera"), "de root");
  fs::permissions(Folder("fuera"), fs::perms(0600));
  fs::create_symlink(Folder("fuera"), path / "enlace");
  fs::create_hard_link(Folder("fuera"), path / "duro");
  const testing::EntryFacts outside = FactsOf(Folder("fuera"));
  for (const char* name : {"enlace", "duro", "nuevo"}) {
    ASSERT_FALSE(folder.Replace(name, 0751, [&](int fd) { return WriteAll(fd, "nuevo", name); }))
        << name;
    EXPECT_EQ(ReadFile(path / name), "nuevo") << name;
    EXPECT_FALSE(FactsOf(path / name).is_link) << name;
    EXPECT_EQ(FactsOf(path / name).mode, 0751u) << name;
    EXPECT_EQ(FactsOf(path / name).owner, 0u) << name;
  }
  EXPECT_EQ(ReadFile(Folder("fuera")), "de root");
  EXPECT_EQ(FactsOf(Folder("fuera")).mode, outside.mode);
  EXPECT_EQ(NamesIn(path), (std::vector<std::string>{"duro", "enlace", "nuevo"}));
}

TEST_F(OpenedFolderTest, KeepingPresentEntriesAddsOnlyWhatIsMissing) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  Write(path / "propio", "el nuestro");
  fs::create_symlink(Folder("fuera"), path / "enlace");
  for (const char* name : {"propio", "enlace", "nuevo"}) {
    ASSERT_FALSE(folder.Replace(
        name, 0644, [&](int fd) { return WriteAll(fd, "copia", name); }, true))
        << name;
  }
  EXPECT_EQ(ReadFile(path / "propio"), "el nuestro");
  EXPECT_TRUE(FactsOf(path / "enlace").is_link);
  EXPECT_FALSE(fs::exists(Folder("fuera")));
  EXPECT_EQ(ReadFile(path / "nuevo"), "copia");
  EXPECT_EQ(NamesIn(path), (std::vector<std::string>{"enlace", "nuevo", "propio"}));
}

TEST_F(OpenedFolderTest, AFailedReplacementLeavesTheOldEntryAndNoTemporaryFile) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  Write(path / "viejo", "viejo");
  fs::create_directories(path / "carpeta" / "dentro");
  const Problem filled = folder.Replace("viejo", 0644, [&](int) -> Problem {
    return FolderProblem{.kind = ProblemKind::kSystem,
                         .path = "origen",
                         .action = FolderProblem::Action::kRead,
                         .error = EIO};
  });
  ASSERT_TRUE(filled);
  EXPECT_EQ(Describe(*filled), "no se pudo leer origen: error de entrada o salida del disco");
  const Problem folder_there = folder.Replace("carpeta", 0644, [](int) { return Problem(); });
  ASSERT_TRUE(folder_there);
  EXPECT_EQ(Describe(*folder_there),
            "no se pudo escribir " + (path / "carpeta").string() + ": la ruta es una carpeta");
  EXPECT_EQ(ReadFile(path / "viejo"), "viejo");
  EXPECT_EQ(NamesIn(path), (std::vector<std::string>{"carpeta", "viejo"}));
}

TEST_F(OpenedFolderTest, RemovesTheLeftoversOfReplacementsAndNothingElse) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  for (const char* name : {"APITarvQorin.tmp.4711.0", "puerto.txt.tmp.12.3",
                           "APITarvQorin.tmp.4711", "Conexion.ini.tmp.1.2", "puerto.txt"}) {
    Write(path / name, "x");
  }
  Write(Folder("fuera"), "x");
  fs::create_symlink(Folder("fuera"), path / "instalar.sh.tmp.5.6");
  fs::create_directory(path / "puerto.txt.tmp.7.8");
  ASSERT_FALSE(folder.RemoveLeftovers({"APITarvQorin", "instalar.sh", "puerto.txt"}));
  EXPECT_EQ(NamesIn(path),
            (std::vector<std::string>{"APITarvQorin.tmp.4711", "Conexion.ini.tmp.1.2", "puerto.txt",
                                      "puerto.txt.tmp.7.8"}));
  EXPECT_TRUE(fs::exists(Folder("fuera")));
}

TEST_F(OpenedFolderTest, TheHookSeesEachEntryOnceCheckedAndBeforeItChanges) {
  std::vector<std::string> seen;
  const OpenedFolder folder =
      Opened("carpeta", [&](const std::string& path) { seen.push_back(path); });
  const fs::path path = Folder("carpeta");
  Write(path / "archivo", "x");
  OpenedFile file;
  ASSERT_FALSE(folder.OpenFile("archivo", file));
  OpenedFolder sub;
  ASSERT_FALSE(folder.OpenFolder("img", true, sub));
  ASSERT_FALSE(sub.Replace("logo.png", 0644, [](int) { return Problem(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{path.string(), (path / "archivo").string(),
                                            (path / "img").string(),
                                            (path / "img" / "logo.png").string()}));
}

TEST_F(OpenedFolderTest, AFolderInsideMustBeRootsOrTheEarlierOwnersAndNoLink) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  fs::create_directory(path / "ajena");
  ASSERT_EQ(chown((path / "ajena").c_str(), 4242, 4242), 0);
  fs::create_directory_symlink(Folder("fuera"), path / "enlace");
  Write(path / "archivo", "x");
  const std::pair<const char*, ProblemKind> cases[] = {{"ajena", ProblemKind::kWritableByOthers},
                                                       {"enlace", ProblemKind::kLink},
                                                       {"archivo", ProblemKind::kNotAFolder},
                                                       {"ausente", ProblemKind::kMissing}};
  for (const auto& [name, kind] : cases) {
    OpenedFolder sub;
    const Problem problem = folder.OpenFolder(name, false, sub);
    ASSERT_TRUE(problem) << name;
    EXPECT_EQ(problem->kind, kind) << name;
  }
  EXPECT_FALSE(fs::exists(Folder("fuera")));
}

}  // namespace
}  // namespace tarv::service
