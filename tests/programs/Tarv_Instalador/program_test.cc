// Tarv_Instalador itself, run from a scratch folder without a screen: it finds Servicio.ini beside
// itself, creates its hidden login (which keeps ConfigQX.ini there) and waits on its first panel.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>

#include "fixtures/testing/desktop_program_run.h"
#include "fixtures/testing/scratch_folder.h"

namespace tarv::setup_wizard {
namespace {

namespace fs = std::filesystem;

TEST(WizardProgramTest, StartsWithTheFilesShippedBesideIt) {
  if (geteuid() != 0)
    GTEST_SKIP() << "the wizard runs as root only; without it, it says so and ends";
  fixture::ScratchFolder folder;
  const fs::path program = folder.path() / "Tarv_Instalador";
  fs::copy_file(TARV_PROGRAM, program);
  fs::copy_file(fs::path(TARV_PROGRAM).parent_path() / "Servicio.ini",
                folder.path() / "Servicio.ini");
  const fixture::DesktopProgramRun run = fixture::RunUntilConfigQxIsKept(folder, program);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.still_running);
  EXPECT_EQ(folder.Read("ConfigQX.ini"), "[CONEXION]\nUSUARIO=SYSDBA\nCONEXION=0\n");
}

TEST(WizardProgramTest, ATerminationSignalEndsItAtOnceWithoutAQuestion) {
  if (geteuid() != 0)
    GTEST_SKIP() << "the wizard runs as root only; without it, it says so and ends";
  fixture::ScratchFolder folder;
  const fs::path program = folder.path() / "Tarv_Instalador";
  fs::copy_file(TARV_PROGRAM, program);
  fs::copy_file(fs::path(TARV_PROGRAM).parent_path() / "Servicio.ini",
                folder.path() / "Servicio.ini");
  EXPECT_EQ(fixture::TerminationSignalFailure(folder, program, std::chrono::seconds(2)), "");
}

}  // namespace
}  // namespace tarv::setup_wizard
