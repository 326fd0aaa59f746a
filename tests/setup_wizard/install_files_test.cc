#include "setup_wizard/install_files.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/testing/scratch_folder.h"
#include "platform/ini/local_file_system.h"
#include "tests/setup_wizard/wizard_world.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;
using testing::WriteFile;

TEST(InstallFilesTest, TheInstallScriptQuotesThePathForTheShell) {
  struct Case {
    const char* program;
    const char* script;
  };
  const Case cases[] = {
      {"/opt/ServidorQorin/APITarvQorin", "#!/bin/sh\n'/opt/ServidorQorin/APITarvQorin' /INSTALL\n"},
      {"/opt/Servidor Qorin/APITarvQorin", "#!/bin/sh\n'/opt/Servidor Qorin/APITarvQorin' /INSTALL\n"},
      {"/srv/l'empresa/APITarvQorin", "#!/bin/sh\n'/srv/l'\\''empresa/APITarvQorin' /INSTALL\n"},
      {"/srv/$(reboot);`x`\"/APITarvQorin", "#!/bin/sh\n'/srv/$(reboot);`x`\"/APITarvQorin' /INSTALL\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallScriptText(c.program), c.script) << c.program;
}

TEST(InstallFilesTest, ThePortFileIsOneLineEndedByCrLf) { EXPECT_EQ(PortFileText("8080"), "8080\r\n"); }

TEST(InstallFilesTest, AQuotedWordReachesAProgramAsItWas) {
  fixture::ScratchFolder folder;
  const std::string word = "a b 'c' \"d\" $HOME `e` \\f\n;g*";
  WriteFile(folder.path() / "eco.sh", "printf '%s' " + ShellQuoted(word) + " > dicho.txt\n");
  svcctl::SteadyWaitClock clock;
  ASSERT_EQ(ShellScriptRunner(clock).Run(folder.path() / "eco.sh"), "");
  EXPECT_EQ(folder.Read("dicho.txt"), word);
}

TEST(InstallFilesTest, ACopyReplacesTheOldFileWithTheSourcesPermissions) {
  fixture::ScratchFolder folder;
  ini::LocalFileSystem files;
  WriteFile(folder.path() / "nuevo", "programa nuevo", true);
  WriteFile(folder.path() / "viejo", "programa viejo");
  fs::permissions(folder.path() / "viejo", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReplaceWithCopy(files, folder.path() / "nuevo", folder.path() / "viejo"), "");
  EXPECT_EQ(folder.Read("viejo"), "programa nuevo");
  EXPECT_EQ(fs::status(folder.path() / "viejo").permissions(), fs::status(folder.path() / "nuevo").permissions());
}

TEST(InstallFilesTest, TextFilesAreReplacedAndTheScriptMadeRunnable) {
  fixture::ScratchFolder folder;
  ini::LocalFileSystem files;
  WriteFile(folder.path() / "puerto.txt", "9090\r\n");
  EXPECT_EQ(ReplaceWithText(files, folder.path() / "puerto.txt", "8080\r\n"), "");
  EXPECT_EQ(ReplaceWithText(files, folder.path() / "instalar.sh", "#!/bin/sh\n", true), "");
  EXPECT_EQ(folder.Read("puerto.txt"), "8080\r\n");
  EXPECT_EQ(fs::status(folder.path() / "instalar.sh").permissions() & fs::perms::others_exec, fs::perms::others_exec);
  EXPECT_EQ(fs::status(folder.path() / "puerto.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(InstallFilesTest, MissingPicturesAreCopiedAndPresentOnesKept) {
  fixture::ScratchFolder folder;
  ini::LocalFileSystem files;
  fs::create_directories(folder.path() / "de" / "sub");
  WriteFile(folder.path() / "de" / "uno.png", "uno");
  WriteFile(folder.path() / "de" / "dos.png", "dos");
  fs::create_directories(folder.path() / "a");
  WriteFile(folder.path() / "a" / "dos.png", "el nuestro");
  EXPECT_EQ(CopyMissingFiles(files, folder.path() / "de", folder.path() / "a"), "");
  EXPECT_EQ(folder.Read("a/uno.png"), "uno");
  EXPECT_EQ(folder.Read("a/dos.png"), "el nuestro");
  EXPECT_FALSE(fs::exists(folder.path() / "a" / "sub"));
  // No pictures to copy is no failure, and makes no folder.
  EXPECT_EQ(CopyMissingFiles(files, folder.path() / "ninguna", folder.path() / "b"), "");
  EXPECT_FALSE(fs::exists(folder.path() / "b"));
}

}  // namespace
}  // namespace tarv::setup_wizard
