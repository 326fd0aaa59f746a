/*
 * Tests OpenedFolder and the folder-problem types. OpenedFolder opens a folder only when root
 * alone can change it and every folder above it, and can create a missing folder. The opened
 * folder then opens files and subfolders, replaces entries and removes leftovers. FolderFailure
 * turns a FolderProblem into a Status, whose kind, message and detail the helpers below read back.
 * Every case runs in a root-owned 0755 scratch folder from the fixture; Setfacl and FactsOf
 * arrange and inspect access lists and entry facts. Open takes the path, a Trust naming the
 * earlier owner and writing group, whether to create, a hook called for each checked entry, and
 * the folder to fill.
 */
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
#include "tests/service/support/acl_commands.h"
#include "tests/service/support/entry_facts.h"
#include "tests/service/support/status_checks.h"
#include "tests/service/support/unit_doubles.h"

namespace tarv::service {
namespace {

namespace fs = std::filesystem;
using ProblemKind = FolderProblem::Kind;
using testing::FactsOf;
using testing::IsOk;
using testing::kNobody;
using testing::kNogroup;
using testing::ReadFile;
using testing::Setfacl;

// Truncates and writes in binary, so a file written twice holds only the last contents.
void Write(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// The kind of the problem that `status` carries; nothing for success. A failure that carries no
// problem fails the test.
std::optional<ProblemKind> ProblemKindOf(const Status& status) {
  // Success carries no problem, so it maps to nothing rather than failing the test.
  if (status.ok()) return std::nullopt;
  const FolderProblem* problem = status.detail<FolderProblem>();
  EXPECT_NE(problem, nullptr) << "no problem carried: " << status.message();
  if (problem == nullptr) return std::nullopt;
  return problem->kind;
}

// The path of the problem that `status` carries; empty when it carries none.
std::string ProblemPathOf(const Status& status) {
  // Unlike ProblemKindOf, this never fails the test when no problem is carried.
  const FolderProblem* problem = status.detail<FolderProblem>();
  return problem == nullptr ? std::string() : problem->path;
}

// Sorted so that comparisons with expected lists do not depend on the directory's order.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A refusal by the rules of trust is kRefused, whatever else kFailed; either says Describe's text
// and carries its problem, which IsFolderProblem finds by kind.
TEST(FolderFailureTest, TheKindFollowsTheProblemAndTheProblemTravelsWithIt) {
  // Missing folders and system errors are failures; every rule of trust is a refusal.
  const std::pair<ProblemKind, Status::Kind> rows[] = {
      {ProblemKind::kMissing, Status::Kind::kFailed},
      {ProblemKind::kMissingParent, Status::Kind::kFailed},
      {ProblemKind::kNotAFolder, Status::Kind::kRefused},
      {ProblemKind::kLink, Status::Kind::kRefused},
      {ProblemKind::kHardLink, Status::Kind::kRefused},
      {ProblemKind::kNotAFile, Status::Kind::kRefused},
      {ProblemKind::kWritableByOthers, Status::Kind::kRefused},
      {ProblemKind::kFolderAcl, Status::Kind::kRefused},
      {ProblemKind::kOthersFile, Status::Kind::kRefused},
      {ProblemKind::kTooLarge, Status::Kind::kRefused},
      {ProblemKind::kSystem, Status::Kind::kFailed},
  };
  for (const auto& [problem_kind, status_kind] : rows) {
    // One problem with every field filled, so Describe has whatever any kind's text could use.
    const FolderProblem problem{.kind = problem_kind,
                                .path = "/opt/ServidorQorin/puerto.txt",
                                .action = FolderProblem::Action::kWrite,
                                .error = EACCES,
                                .links = 2,
                                .limit = 65536};
    const Status failure = FolderFailure(problem);
    const std::string row = Describe(problem);
    EXPECT_EQ(failure.kind(), status_kind) << row;
    EXPECT_EQ(failure.message(), row);
    ASSERT_NE(failure.detail<FolderProblem>(), nullptr) << row;
    EXPECT_EQ(failure.detail<FolderProblem>()->path, problem.path) << row;
    EXPECT_TRUE(IsFolderProblem(failure, problem_kind)) << row;
    // Picks a kind that differs from the one under test, showing that IsFolderProblem matches the
    // kind and not merely the presence of a problem.
    const ProblemKind other =
        problem_kind == ProblemKind::kSystem ? ProblemKind::kMissing : ProblemKind::kSystem;
    EXPECT_FALSE(IsFolderProblem(failure, other)) << row;
    // The caller's own words go before it; the problem stays.
    EXPECT_TRUE(
        IsFolderProblem(failure.WithPrefix("No se puede instalar el servicio: "), problem_kind))
        << row;
  }
  // A system problem's message is the action, the path and the error's text: writing with EACCES
  // gives "permiso denegado".
  EXPECT_EQ(FolderFailure({.kind = ProblemKind::kSystem,
                           .path = "/opt/ServidorQorin/puerto.txt",
                           .action = FolderProblem::Action::kWrite,
                           .error = EACCES})
                .message(),
            "no se pudo escribir /opt/ServidorQorin/puerto.txt: permiso denegado");
  // Neither success nor a failure without a FolderProblem detail matches any kind.
  EXPECT_FALSE(IsFolderProblem(Status::OK(), ProblemKind::kMissing));
  EXPECT_FALSE(IsFolderProblem(Status::Failed("no existe /opt"), ProblemKind::kMissing));
}

// A scratch folder of root's that only root can change, like the folders above an installation.
class OpenedFolderTest : public ::testing::Test {
 protected:
  // Setting 0755 leaves only the root owner able to write the scratch folder, which is the state
  // the trust rules demand of folders above an installation.
  OpenedFolderTest() { fs::permissions(scratch_.path(), fs::perms(0755)); }

  fs::path Folder(const std::string& name) const { return scratch_.path() / name; }

  // The folder `name`, opened as an installation opens it.
  OpenedFolder Opened(const std::string& name, OpenedFolder::Hook hook = nullptr) {
    // Opens with empty trust and with create set. A failed open is reported, but the folder is
    // still returned so the test carries on.
    OpenedFolder folder;
    EXPECT_TRUE(IsOk(OpenedFolder::Open(Folder(name), {}, true, std::move(hook), folder)));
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
  // Arrangers get both the folder above and the folder; mode and owner change only the folder.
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
  // Trust naming the earlier owner and writing group that the service cases rely on.
  const OpenedFolder::Trust service{.earlier_owner = kNobody, .writing_group = kNogroup};
  // The service's folder is accepted only under this trust. Under empty trust, the same owner and
  // the same sticky group mode are refused as writable by others.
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
  // Each case gets its own folder above, so changes made to it do not reach later cases.
  int number = 0;
  for (const Case& c : cases) {
    const fs::path above = Folder("case" + std::to_string(number++));
    const fs::path folder = above / "ServidorQorin";
    fs::create_directories(folder);
    // The folder above starts at 0755, so only the arrangement can make it untrusted.
    fs::permissions(above, fs::perms(0755));
    c.arrange(above, folder);
    OpenedFolder opened;
    // Create is false: the folder was made beforehand and must be judged as found.
    const Status open = OpenedFolder::Open(folder, c.trust, false, nullptr, opened);
    if (!c.refused) {
      EXPECT_TRUE(IsOk(open)) << c.what;
      EXPECT_EQ(opened.path(), folder.string()) << c.what;
      continue;
    }
    EXPECT_EQ(open.kind(), Status::Kind::kRefused) << c.what << ": " << open.message();
    EXPECT_EQ(ProblemKindOf(open), c.refused) << c.what << ": " << open.message();
    // The problem's path tells which folder broke the rule, the one above for the cases under it.
    EXPECT_EQ(ProblemPathOf(open), (c.names_above ? above : folder).string()) << c.what;
  }
}

// Each rule of trust, for the folder opened and for a folder above it: by mode (group and others
// writing, sticky), by owner and by access control list (entries hidden by the mask, the owning
// group's, named ones without write, default ones).
TEST_F(OpenedFolderTest, TrustRulesHoldForTheFolderAndEveryFolderAboveIt) {
  struct Rule {
    const char* what;
    std::function<void(const fs::path&)> arrange;
    std::optional<ProblemKind> as_folder;  // refused as the folder opened (nothing: accepted)
    std::optional<ProblemKind> as_above;   // refused as a folder above it
  };
  const auto mode = [](mode_t bits) {
    return [bits](const fs::path& f) { fs::permissions(f, fs::perms(bits)); };
  };
  const auto owned = [](uid_t uid, gid_t gid, mode_t bits) {
    return [=](const fs::path& f) {
      ASSERT_EQ(chown(f.c_str(), uid, gid), 0);
      fs::permissions(f, fs::perms(bits));
    };
  };
  // An access list entry, then chmod 755, whose mask hides every write the list gives.
  const auto masked = [](const char* entry) {
    return [entry](const fs::path& f) {
      Setfacl(std::string("-m ") + entry, f);
      fs::permissions(f, fs::perms(0755));
    };
  };
  const auto acl = [](const char* options) {
    return [options](const fs::path& f) { Setfacl(options, f); };
  };
  constexpr auto kOthers = ProblemKind::kWritableByOthers;
  constexpr auto kAcl = ProblemKind::kFolderAcl;
  // The two columns differ in three ways. A service-owned or sticky service-group folder is
  // trusted only as the folder itself. A masked write for the owning group counts only above.
  // Named entries without write, and default entries, are refused only on the folder.
  const Rule rules[] = {
      {"root's, 0755", mode(0755), std::nullopt, std::nullopt},
      {"root's, 0700", mode(0700), std::nullopt, std::nullopt},
      {"writable by its group", mode(0775), kOthers, kOthers},
      {"writable by its group alone", mode(0770), kOthers, kOthers},
      {"writable by everybody", mode(0757), kOthers, kOthers},
      {"writable by all, sticky", mode(01777), kOthers, kOthers},
      {"another user's", owned(4242, 4242, 0755), kOthers, kOthers},
      {"the service's user's", owned(kNobody, kNogroup, 0755), std::nullopt, kOthers},
      {"the service's group's, sticky", owned(0, kNogroup, 01770), std::nullopt, kOthers},
      {"the service's group's, not sticky", owned(0, kNogroup, 0770), kOthers, kOthers},
      {"another group's, sticky", owned(0, 4242, 01770), kOthers, kOthers},
      {"a user named with write, masked", masked("u:nobody:rwx"), kAcl, kAcl},
      {"a group named with write, masked", masked("g:nogroup:rwx"), kAcl, kAcl},
      {"the owning group with write, masked", masked("u:root:r-x,g::rwx"), std::nullopt, kAcl},
      {"a user named without write", acl("-m u:nobody:r-x"), kAcl, std::nullopt},
      {"root named with write", acl("-m u:root:rwx"), std::nullopt, std::nullopt},
      {"a user named by default", acl("-d -m u:nobody:r-x"), kAcl, std::nullopt},
      {"a list without names", acl("-m u::rwx,g::r-x,o::r-x"), std::nullopt, std::nullopt},
  };
  const OpenedFolder::Trust service{.earlier_owner = kNobody, .writing_group = kNogroup};
  int number = 0;
  for (const Rule& rule : rules) {
    // Each rule runs once on the folder and once on the folder above, each time in a fresh parent.
    for (const bool above : {false, true}) {
      const fs::path parent = Folder("regla" + std::to_string(number++));
      const fs::path folder = parent / "ServidorQorin";
      fs::create_directories(folder);
      fs::permissions(parent, fs::perms(0755));
      rule.arrange(above ? parent : folder);
      OpenedFolder opened;
      // Both positions use the same service trust, so any difference comes from position alone.
      const Status open = OpenedFolder::Open(folder, service, false, nullptr, opened);
      const std::optional<ProblemKind> expected = above ? rule.as_above : rule.as_folder;
      const std::string where = std::string(rule.what) + (above ? " (above)" : " (the folder)");
      EXPECT_EQ(ProblemKindOf(open), expected)
          << where << ": " << (open.ok() ? "accepted" : open.message());
      // The path is checked only when a refusal was expected; an unexpected refusal is already
      // reported by the kind check.
      if (!open.ok() && expected) {
        EXPECT_EQ(ProblemPathOf(open), (above ? parent : folder).string()) << where;
      }
    }
  }
}

// A list's problem says which entry and how to clear it; cleared as it says, the folder is taken.
// A folder made under a folder whose default list names someone would start with that list.
TEST_F(OpenedFolderTest, AnAccessListIsNamedWithTheCommandThatClearsIt) {
  const fs::path folder = Folder("lista");
  fs::create_directory(folder);
  // A named user entry with write, then 0755 so that the mask hides that write. The entry alone is
  // enough for a refusal.
  Setfacl("-m u:nobody:rwx", folder);
  fs::permissions(folder, fs::perms(0755));
  OpenedFolder opened;
  Status open = OpenedFolder::Open(folder, {}, false, nullptr, opened);
  EXPECT_EQ(open.kind(), Status::Kind::kRefused);
  // The message names the entry with its permissions and gives the setfacl -b command that clears
  // it.
  EXPECT_EQ(
      open.message(),
      "La carpeta " + folder.string() +
          " tiene una lista de control de acceso (ACL) que da permisos a otros usuarios "
          "además de root (usuario nobody: rwx), y la instalación no deja a nadie más cambiar "
          "lo que root ejecuta ni leer lo que el servicio guarda. Elija otra carpeta, o quite "
          "esa ACL (setfacl -b " +
          folder.string() + ").");
  // After that command, the same folder opens.
  Setfacl("-b", folder);
  EXPECT_TRUE(IsOk(OpenedFolder::Open(folder, {}, false, nullptr, opened)));

  // A default entry on the folder would be inherited by anything created in it. Opening a child is
  // therefore refused, on the parent's path, whether or not creation was asked, and nothing is
  // created.
  Setfacl("-d -m g:nogroup:rwx", folder);
  for (const bool create : {false, true}) {
    open = OpenedFolder::Open(folder / "nueva", {}, create, nullptr, opened);
    EXPECT_EQ(ProblemKindOf(open), ProblemKind::kFolderAcl);
    EXPECT_EQ(ProblemPathOf(open), folder.string());
    EXPECT_NE(open.message().find("(grupo nogroup: rwx, por omisión para lo que se cree en ella)"),
              std::string::npos)
        << open.message();
    EXPECT_FALSE(fs::exists(folder / "nueva"));
  }
}

TEST_F(OpenedFolderTest, MakesAMissingFolderOnlyWhereTheFolderAboveIsThere) {
  OpenedFolder made;
  ASSERT_TRUE(IsOk(OpenedFolder::Open(Folder("nueva"), {}, true, nullptr, made)));
  // A folder that Open creates gets mode 0755.
  EXPECT_EQ(FactsOf(Folder("nueva")).mode, 0755u);
  OpenedFolder deep;
  // Only the last level is created. A missing parent is a failure (kMissingParent), not a refusal.
  const Status no_parent = OpenedFolder::Open(Folder("no/existe"), {}, true, nullptr, deep);
  EXPECT_EQ(no_parent.kind(), Status::Kind::kFailed);
  EXPECT_EQ(ProblemKindOf(no_parent), ProblemKind::kMissingParent);
  EXPECT_EQ(no_parent.message(), "La carpeta " + Folder("no/existe").string() +
                                     " no se puede crear: no existe la "
                                     "carpeta " +
                                     Folder("no").string() +
                                     " que la contiene. Créela o elija otra carpeta.");
  OpenedFolder missing;
  // Without create, a missing folder fails with kMissing and is not made.
  const Status absent = OpenedFolder::Open(Folder("ausente"), {}, false, nullptr, missing);
  EXPECT_EQ(absent.kind(), Status::Kind::kFailed);
  EXPECT_EQ(ProblemKindOf(absent), ProblemKind::kMissing);
  EXPECT_FALSE(fs::exists(Folder("ausente")));
}

TEST_F(OpenedFolderTest, OpensAsAFileOnlyARegularFileWithoutOtherNames) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  Write(path / "archivo", "x");
  Write(Folder("fuera"), "x");
  // enlace is a symbolic link and duro a second name for the same file outside the folder, so each
  // reaches a file out of the folder.
  fs::create_symlink(Folder("fuera"), path / "enlace");
  fs::create_hard_link(Folder("fuera"), path / "duro");
  ASSERT_EQ(mkfifo((path / "tuberia").c_str(), 0644), 0);
  fs::create_directory(path / "sub");
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  (path / "enchufe").string().copy(address.sun_path, sizeof(address.sun_path) - 1);
  // Binding leaves a socket entry in the folder, for the kNotAFile case.
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Only the plain file with a single name opens. A FIFO, a subfolder and a socket are all
  // kNotAFile, and an absent name is kMissing.
  const std::pair<const char*, std::optional<ProblemKind>> cases[] = {
      {"archivo", std::nullopt},           {"ausente", ProblemKind::kMissing},
      {"enlace", ProblemKind::kLink},      {"duro", ProblemKind::kHardLink},
      {"tuberia", ProblemKind::kNotAFile}, {"sub", ProblemKind::kNotAFile},
      {"enchufe", ProblemKind::kNotAFile},
  };
  for (const auto& [name, refused] : cases) {
    OpenedFile file;
    const Status opened = folder.OpenFile(name, file);
    EXPECT_EQ(ProblemKindOf(opened), refused) << name << ": " << opened.message();
    if (!opened.ok()) {
      EXPECT_EQ(ProblemPathOf(opened), (path / name).string()) << name;
    }
  }
  // The socket is closed only after the cases have run.
  close(listening);
}

TEST_F(OpenedFolderTest, ReplacingPutsANewFileOfRootsInPlaceOfWhateverHadTheNameAndFollowsNothing) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  Write(Folder("fuera"), "de root");
  // A root-only file outside the folder, which both the link and the hard link reach.
  fs::permissions(Folder("fuera"), fs::perms(0600));
  fs::create_symlink(Folder("fuera"), path / "enlace");
  fs::create_hard_link(Folder("fuera"), path / "duro");
  const testing::EntryFacts outside = FactsOf(Folder("fuera"));
  for (const char* name : {"enlace", "duro", "nuevo"}) {
    // Replace takes the name, the mode and a writer that gets the new file's descriptor.
    ASSERT_TRUE(IsOk(folder.Replace(name, 0751, [&](int fd) {
      return WriteAll(fd, "nuevo", name);
    }))) << name;
    EXPECT_EQ(ReadFile(path / name), "nuevo") << name;
    EXPECT_FALSE(FactsOf(path / name).is_link) << name;
    EXPECT_EQ(FactsOf(path / name).mode, 0751u) << name;
    // Each result is a plain root-owned file with the requested mode, even where a link or a
    // shared name stood.
    EXPECT_EQ(FactsOf(path / name).owner, 0u) << name;
  }
  // The outside file keeps its contents and mode, so Replace wrote neither through the link nor
  // through the shared name.
  EXPECT_EQ(ReadFile(Folder("fuera")), "de root");
  EXPECT_EQ(FactsOf(Folder("fuera")).mode, outside.mode);
  // Only the three names remain, so no temporary file was left behind.
  EXPECT_EQ(NamesIn(path), (std::vector<std::string>{"duro", "enlace", "nuevo"}));
}

TEST_F(OpenedFolderTest, KeepingPresentEntriesAddsOnlyWhatIsMissing) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  Write(path / "propio", "el nuestro");
  fs::create_symlink(Folder("fuera"), path / "enlace");
  for (const char* name : {"propio", "enlace", "nuevo"}) {
    // The trailing true keeps any entry already present, so the writer runs only for the missing
    // name.
    ASSERT_TRUE(IsOk(folder.Replace(
        name, 0644, [&](int fd) { return WriteAll(fd, "copia", name); }, true)))
        << name;
  }
  EXPECT_EQ(ReadFile(path / "propio"), "el nuestro");
  // The dangling link stays a link, and its target is not created through it.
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
  // The writer's failure comes back unchanged: its kind, path and message.
  const Status filled = folder.Replace("viejo", 0644, [&](int) {
    return FolderFailure({.kind = ProblemKind::kSystem,
                          .path = "origen",
                          .action = FolderProblem::Action::kRead,
                          .error = EIO});
  });
  EXPECT_EQ(filled.kind(), Status::Kind::kFailed);
  EXPECT_EQ(ProblemPathOf(filled), "origen");
  EXPECT_EQ(filled.message(), "no se pudo leer origen: error de entrada o salida del disco");
  // A subfolder in the way makes Replace fail as a system write error, and the subfolder stays.
  const Status folder_there = folder.Replace("carpeta", 0644, [](int) { return Status::OK(); });
  EXPECT_EQ(folder_there.kind(), Status::Kind::kFailed);
  EXPECT_EQ(ProblemKindOf(folder_there), ProblemKind::kSystem);
  EXPECT_EQ(folder_there.message(),
            "no se pudo escribir " + (path / "carpeta").string() + ": la ruta es una carpeta");
  EXPECT_EQ(ReadFile(path / "viejo"), "viejo");
  // The old file keeps its contents, and neither failure left a temporary file.
  EXPECT_EQ(NamesIn(path), (std::vector<std::string>{"carpeta", "viejo"}));
}

TEST_F(OpenedFolderTest, RemovesTheLeftoversOfReplacementsAndNothingElse) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  // Only names that add .tmp and two numbers to a listed name count as leftovers.
  // APITarvQorin.tmp.4711 has one number, and Conexion.ini is not listed, so both stay.
  for (const char* name : {"APITarvQorin.tmp.4711.0", "puerto.txt.tmp.12.3",
                           "APITarvQorin.tmp.4711", "Conexion.ini.tmp.1.2", "puerto.txt"}) {
    Write(path / name, "x");
  }
  Write(Folder("fuera"), "x");
  // A link with a leftover name is removed without touching its target.
  fs::create_symlink(Folder("fuera"), path / "instalar.sh.tmp.5.6");
  // A folder with a leftover name is not removed.
  fs::create_directory(path / "puerto.txt.tmp.7.8");
  ASSERT_TRUE(IsOk(folder.RemoveLeftovers({"APITarvQorin", "instalar.sh", "puerto.txt"})));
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
  ASSERT_TRUE(IsOk(folder.OpenFile("archivo", file)));
  OpenedFolder sub;
  // Passing true creates img.
  ASSERT_TRUE(IsOk(folder.OpenFolder("img", true, sub)));
  ASSERT_TRUE(IsOk(sub.Replace("logo.png", 0644, [](int) { return Status::OK(); })));
  // The order is the folder at open, the file, the subfolder, then the replaced entry inside it;
  // each is seen once.
  EXPECT_EQ(seen, (std::vector<std::string>{path.string(), (path / "archivo").string(),
                                            (path / "img").string(),
                                            (path / "img" / "logo.png").string()}));
}

TEST_F(OpenedFolderTest, AFolderInsideMustBeRootsOrTheEarlierOwnersAndNoLink) {
  const OpenedFolder folder = Opened("carpeta");
  const fs::path path = Folder("carpeta");
  fs::create_directory(path / "ajena");
  // A subfolder owned by another user.
  ASSERT_EQ(chown((path / "ajena").c_str(), 4242, 4242), 0);
  fs::create_directory_symlink(Folder("fuera"), path / "enlace");
  Write(path / "archivo", "x");
  fs::create_directory(path / "con_lista");
  // A default access entry on an otherwise plain subfolder.
  Setfacl("-d -m u:nobody:r--", path / "con_lista");
  const std::pair<const char*, ProblemKind> cases[] = {{"ajena", ProblemKind::kWritableByOthers},
                                                       {"con_lista", ProblemKind::kFolderAcl},
                                                       {"enlace", ProblemKind::kLink},
                                                       {"archivo", ProblemKind::kNotAFolder},
                                                       {"ausente", ProblemKind::kMissing}};
  // Without create, each subfolder is refused by its own rule, and an absent name is kMissing.
  for (const auto& [name, kind] : cases) {
    OpenedFolder sub;
    EXPECT_EQ(ProblemKindOf(folder.OpenFolder(name, false, sub)), kind) << name;
  }
  // Opening through the link never created its target.
  EXPECT_FALSE(fs::exists(Folder("fuera")));
}

}  // namespace
}  // namespace tarv::service
