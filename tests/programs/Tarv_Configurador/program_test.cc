// Tarv_Configurador itself, run from a scratch folder without a screen: its login window starts,
// keeps ConfigQX.ini beside the program and waits for the person at the screen.

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <string>

#include "fixtures/testing/desktop_program_run.h"
#include "fixtures/testing/scratch_folder.h"

namespace tarv::configurator {
namespace {

namespace fs = std::filesystem;

TEST(ConfiguratorProgramTest, TheLoginStartsAndWritesConfigQxBesideTheProgram) {
  fixture::ScratchFolder folder;
  const fs::path program = folder.path() / "Tarv_Configurador";
  fs::copy_file(TARV_PROGRAM, program);
  fs::permissions(program, fs::perms::owner_all);
  const fixture::DesktopProgramRun run = fixture::RunUntilConfigQxIsKept(folder, program);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.still_running);
  EXPECT_EQ(folder.Read("ConfigQX.ini"), "[CONEXION]\nUSUARIO=SYSDBA\nCONEXION=0\n");
}

TEST(ConfiguratorProgramTest, ATerminationSignalEndsItAtOnceWithoutAQuestion) {
  fixture::ScratchFolder folder;
  const fs::path program = folder.path() / "Tarv_Configurador";
  fs::copy_file(TARV_PROGRAM, program);
  fs::permissions(program, fs::perms::owner_all);
  EXPECT_EQ(fixture::TerminationSignalFailure(folder, program, std::chrono::seconds(2)), "");
}

}  // namespace
}  // namespace tarv::configurator
