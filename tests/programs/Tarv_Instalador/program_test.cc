// Tarv_Instalador itself, run from a scratch folder without a screen: it finds Servicio.ini beside
// itself, creates its hidden login (which keeps ConfigQX.ini there) and waits on its first panel.
#include <signal.h>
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
  if (geteuid() != 0) GTEST_SKIP() << "the wizard runs as root only; without it, it says so and ends";
  fixture::ScratchFolder folder;
  const fs::path program = folder.path() / "Tarv_Instalador";
  fs::copy_file(TARV_PROGRAM, program);
  fs::copy_file(fs::path(TARV_PROGRAM).parent_path() / "Servicio.ini", folder.path() / "Servicio.ini");
  const fixture::DesktopProgramRun run = fixture::RunUntilConfigQxIsKept(folder, program);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.still_running);
  EXPECT_EQ(folder.Read("ConfigQX.ini"), "[CONEXION]\nUSUARIO=SYSDBA\nCONEXION=0\n");
}

TEST(WizardProgramTest, ATerminationSignalEndsItAtOnceWithoutAQuestion) {
  if (geteuid() != 0) GTEST_SKIP() << "the wizard runs as root only; without it, it says so and ends";
  fixture::ScratchFolder folder;
  const fs::path program = folder.path() / "Tarv_Instalador";
  fs::copy_file(TARV_PROGRAM, program);
  fs::copy_file(fs::path(TARV_PROGRAM).parent_path() / "Servicio.ini", folder.path() / "Servicio.ini");
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    const fixture::SignalledRun run = fixture::SignalOnceStarted(folder, program, number, std::chrono::seconds(2));
    ASSERT_TRUE(run.started) << "signal " << number;
    EXPECT_TRUE(run.ended) << "signal " << number;
    EXPECT_TRUE(run.exited) << "signal " << number << ": killed, not ended";
    EXPECT_EQ(run.exit_status, 128 + number) << "signal " << number;
  }
}

}  // namespace
}  // namespace tarv::setup_wizard
