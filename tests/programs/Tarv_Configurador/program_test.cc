// Tarv_Configurador itself, run from a scratch folder without a screen: its login window starts,
// keeps ConfigQX.ini beside the program and waits for the person at the screen.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "fixtures/testing/scratch_folder.h"

extern char** environ;

namespace tarv::configurator {
namespace {

namespace fs = std::filesystem;

TEST(ConfiguratorProgramTest, TheLoginStartsAndWritesConfigQxBesideTheProgram) {
  fixture::ScratchFolder folder;
  const fs::path program = folder.path() / "Tarv_Configurador";
  fs::copy_file(TARV_PROGRAM, program);
  fs::permissions(program, fs::perms::owner_all);

  folder.Write("registry.reg",
               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n\"Tipo de acceso\"=dword:00000001\n");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("TARV_REGISTRY", folder.PathOf("registry.reg").c_str(), 1);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(folder.path() / "ConfigQX.ini") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int status = 0;
  const bool still_running = waitpid(pid, &status, WNOHANG) == 0;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);

  EXPECT_TRUE(still_running);
  EXPECT_EQ(folder.Read("ConfigQX.ini"), "[CONEXION]\nUSUARIO=SYSDBA\nCONEXION=0\n");
}

}  // namespace
}  // namespace tarv::configurator
