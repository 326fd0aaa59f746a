/*
 * Tests the pieces the wizard uses to fill its destination folder. It checks the text of
 * instalar.sh and puerto.txt, and runs ShellQuoted through a real sh to show a word comes back
 * unchanged. It also checks ReplaceWithCopy, ReplaceWithText and CopyMissingFiles, each acting on
 * an OpenedFolder that Held opens on a scratch folder. Results are checked with IsOk, or with
 * FailedWith for the Spanish failure text.
 */
#include "setup_wizard/install_files.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/testing/scratch_folder.h"
#include "tests/service/support/status_checks.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;
using service::testing::FailedWith;
using service::testing::IsOk;
using testing::WriteFile;

TEST(InstallFilesTest, TheInstallScriptQuotesThePathForTheShell) {
  struct Case {
    const char* program;
    const char* script;
  };
  // Each path is wrapped in single quotes. A single quote inside becomes '\'' (close, escaped
  // quote, reopen), while $(...), backticks and double quotes stay literal.
  const Case cases[] = {
      {"/opt/ServidorQorin/APITarvQorin",
       "#!/bin/sh\n'/opt/ServidorQorin/APITarvQorin' /INSTALL\n"},
      {"/opt/Servidor Qorin/APITarvQorin",
       "#!/bin/sh\n'/opt/Servidor Qorin/APITarvQorin' /INSTALL\n"},
      {"/srv/l'empresa/APITarvQorin", "#!/bin/sh\n'/srv/l'\\''empresa/APITarvQorin' /INSTALL\n"},
      {"/srv/$(reboot);`x`\"/APITarvQorin",
       "#!/bin/sh\n'/srv/$(reboot);`x`\"/APITarvQorin' /INSTALL\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallScriptText(c.program), c.script) << c.program;
}

TEST(InstallFilesTest, ThePortFileIsOneLineEndedByCrLf) {
  EXPECT_EQ(PortFileText("8080"), "8080\r\n");
}

TEST(InstallFilesTest, AQuotedWordReachesAProgramAsItWas) {
  fixture::ScratchFolder folder;
  // Spaces, quotes, $HOME, backticks, a backslash, a newline, ';' and '*' would each be changed by
  // the shell if unquoted.
  const std::string word = "a b 'c' \"d\" $HOME `e` \\f\n;g*";
  // printf '%s' adds no newline, so dicho.txt must equal the word byte for byte.
  WriteFile(folder.path() / "eco.sh", "printf '%s' " + ShellQuoted(word) + " > dicho.txt\n");
  svcctl::SteadyWaitClock clock;
  ASSERT_TRUE(IsOk(ShellScriptRunner(clock).Run(folder.path() / "eco.sh")));
  EXPECT_EQ(folder.Read("dicho.txt"), word);
}

// The scratch folder `folder`, held open as the wizard holds its destination.
service::OpenedFolder Held(const fixture::ScratchFolder& folder) {
  service::OpenedFolder held;
  // A failed open is recorded as a test failure, and a default OpenedFolder is returned.
  EXPECT_TRUE(IsOk(service::OpenedFolder::OpenAsConfigured(folder.path(), held)));
  return held;
}

TEST(InstallFilesTest, ACopyReplacesTheOldFileWithTheSourcesPermissionsLessWriteForOthers) {
  fixture::ScratchFolder folder;
  fixture::ScratchFolder source;
  WriteFile(source.path() / "nuevo", "programa nuevo", true);
  WriteFile(source.path() / "abierto", "programa abierto");
  fs::permissions(source.path() / "abierto", fs::perms(0777));
  WriteFile(folder.path() / "viejo", "programa viejo");
  fs::permissions(folder.path() / "viejo", fs::perms::owner_read | fs::perms::owner_write);
  const service::OpenedFolder held = Held(folder);
  EXPECT_TRUE(IsOk(ReplaceWithCopy(held, "viejo", source.path() / "nuevo")));
  EXPECT_TRUE(IsOk(ReplaceWithCopy(held, "abierto", source.path() / "abierto")));
  EXPECT_EQ(folder.Read("viejo"), "programa nuevo");
  // viejo was 0600 and now takes the mode of nuevo, its source.
  EXPECT_EQ(fs::status(folder.path() / "viejo").permissions(),
            fs::status(source.path() / "nuevo").permissions());
  // The 0777 source gives 0755: write for both group and others is dropped.
  EXPECT_EQ(fs::status(folder.path() / "abierto").permissions(), fs::perms(0755));
  // A missing source fails with kFailed, naming the source's path; "otro" did not exist in the
  // folder.
  EXPECT_TRUE(FailedWith(ReplaceWithCopy(held, "otro", source.path() / "falta"),
                         "no se pudo leer " + (source.path() / "falta").string() +
                             ": la carpeta o el archivo no existe"));
}

TEST(InstallFilesTest, TextFilesAreReplacedWithTheirMode) {
  fixture::ScratchFolder folder;
  WriteFile(folder.path() / "puerto.txt", "9090\r\n");
  fs::permissions(folder.path() / "puerto.txt", fs::perms(0666));
  const service::OpenedFolder held = Held(folder);
  // The 0666 file gets exactly the given 0644.
  EXPECT_TRUE(IsOk(ReplaceWithText(held, "puerto.txt", "8080\r\n", 0644)));
  // instalar.sh did not exist and is created with the given 0755.
  EXPECT_TRUE(IsOk(ReplaceWithText(held, "instalar.sh", "#!/bin/sh\n", 0755)));
  EXPECT_EQ(folder.Read("puerto.txt"), "8080\r\n");
  EXPECT_EQ(fs::status(folder.path() / "instalar.sh").permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(folder.path() / "puerto.txt").permissions(), fs::perms(0644));
}

TEST(InstallFilesTest, MissingPicturesAreCopiedAndPresentOnesKept) {
  fixture::ScratchFolder folder;
  fs::create_directories(folder.path() / "de" / "sub");
  WriteFile(folder.path() / "de" / "uno.png", "uno");
  WriteFile(folder.path() / "de" / "dos.png", "dos");
  fs::create_directories(folder.path() / "a");
  fs::permissions(folder.path() / "a", fs::perms(0777));
  WriteFile(folder.path() / "a" / "dos.png", "el nuestro");
  const service::OpenedFolder held = Held(folder);
  // Only files directly in "de" are copied; the subfolder "sub" is not.
  EXPECT_TRUE(IsOk(CopyMissingFiles(folder.path() / "de", held, "a")));
  EXPECT_EQ(folder.Read("a/uno.png"), "uno");
  // A picture already in "a" is kept, even though its content differs from the source.
  EXPECT_EQ(folder.Read("a/dos.png"), "el nuestro");
  EXPECT_FALSE(fs::exists(folder.path() / "a" / "sub"));
  // The existing 0777 folder "a" ends as 0755.
  EXPECT_EQ(fs::status(folder.path() / "a").permissions(), fs::perms(0755));
  // No pictures to copy is no failure, and makes no folder.
  EXPECT_TRUE(IsOk(CopyMissingFiles(folder.path() / "ninguna", held, "b")));
  // A source folder that does not exist is no failure and creates no "b".
  EXPECT_FALSE(fs::exists(folder.path() / "b"));
}

}  // namespace
}  // namespace tarv::setup_wizard
