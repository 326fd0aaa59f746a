// APITarvQorin itself, run from a scratch folder: the REST server starts with the process, a
// missing or wrong port file or a port in use ends it with failure, a port of 0 or below leaves it
// ticking without a server, SIGTERM ends it cleanly.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "restserver/index_page.h"
#include "tests/restserver/host_test_support.h"

extern char** environ;

namespace tarv::rest {
namespace {

namespace fs = std::filesystem;
using testing::FreeLoopbackPort;
using testing::ScratchFolder;

constexpr auto kPatience = std::chrono::seconds(20);

class ProgramStartTest : public ::testing::Test {
 protected:
  ProgramStartTest() {
    fs::copy_file(TARV_PROGRAM, folder_.path() / "APITarvQorin");
    fs::permissions(folder_.path() / "APITarvQorin", fs::perms::owner_all);
  }

  ~ProgramStartTest() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // `tick_interval_ms`: by default no tick during the test, when the REST server is what is looked
  // at.
  void Run(const char* tick_interval_ms = "600000") {
    std::string program = (folder_.path() / "APITarvQorin").string();
    char* argv[] = {program.data(), nullptr};
    setenv("TARV_TICK_INTERVAL_MS", tick_interval_ms, 1);
    unsetenv("NOTIFY_SOCKET");
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
  }

  // The exit status once the program has ended, or nothing when it still runs after kPatience.
  std::optional<int> ExitStatus() {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // True once the tick has written its status file (without Conexion.ini, the connect failure),
  // within kPatience.
  bool Ticked() const {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(folder_.path() / "log_conexion.txt")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string StartLog() const {
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("Log_Fecha_")) return folder_.Read(name);
    }
    return "<no start log>";
  }

  // The start log once it ends with `line`, or as it stands after kPatience: a program that serves
  // writes its last start line just after it has begun to listen, so a call may come first.
  std::string StartLogEndingWith(const std::string& line) const {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::string log = StartLog();
    while (!log.ends_with(line) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      log = StartLog();
    }
    return log;
  }

  ScratchFolder folder_;
  pid_t pid_ = 0;
};

// Without a puerto.txt it can use, the program goes on with its ticks and without a server, rather
// than ending (systemd would start it again and again, and no tick would run).
TEST_F(ProgramStartTest, AnUnusablePortFileLeavesTheTicksRunningWithoutServer) {
  const struct {
    const char* contents;  // nullptr: no puerto.txt
    std::string log_end;
  } cases[] = {
      {nullptr, "El archivo puerto.txt no existe en el directorio: " + folder_.path().string() + "\n"},
      {"8080\n\n", "Error al leer puerto.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents ? c.contents : "(no file)");
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      if (entry.path().filename() != "APITarvQorin") fs::remove(entry.path());
    }
    if (c.contents != nullptr) folder_.Write("puerto.txt", c.contents);
    Run("50");
    ASSERT_TRUE(Ticked()) << StartLog();
    EXPECT_TRUE(StartLog().ends_with(c.log_end)) << StartLog();
    kill(pid_, SIGTERM);
    EXPECT_EQ(ExitStatus(), 0);
  }
}

TEST_F(ProgramStartTest, PortInUseEndsTheProgramWithFailure) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);  // every address
  ASSERT_EQ(listen(fd, 1), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int port = ntohs(address.sin_port);
  folder_.Write("puerto.txt", std::to_string(port));
  Run();
  EXPECT_EQ(ExitStatus(), 1);
  close(fd);
  EXPECT_NE(StartLog().find("No es posible escuchar en el puerto " + std::to_string(port) +
                            ": Address already in use"),
            std::string::npos)
      << StartLog();
}

TEST_F(ProgramStartTest, TheTicksGoOnWhetherThePortIsListenedOnOrNot) {
  const int port = FreeLoopbackPort();
  const struct {
    std::string contents;
    bool listens;
  } cases[] = {{"0", false}, {"-1\r\n", false}, {" " + std::to_string(port), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      if (entry.path().filename() != "APITarvQorin") fs::remove(entry.path());
    }
    folder_.Write("puerto.txt", c.contents);
    Run("50");
    ASSERT_TRUE(Ticked()) << StartLog();
    EXPECT_EQ(folder_.Read("log_conexion.txt").rfind("Error al conectar base de datos.", 0), 0u);
    if (c.listens) {
      httplib::Result index = httplib::Client("127.0.0.1", port).Get("/");
      ASSERT_TRUE(index);
      EXPECT_EQ(index->body, IndexPageText());
      EXPECT_TRUE(StartLog().ends_with("Puerto a utilizar: " + c.contents +
                                       "\nEl servidor se conect\xC3\xB3 "
                                       "correctamente.\n"))
          << StartLog();
    } else {
      EXPECT_TRUE(StartLog().ends_with("Procesando puerto\nPuerto a utilizar: " +
                                       c.contents.substr(0, c.contents.find('\r')) + "\n"))
          << StartLog();
    }
    kill(pid_, SIGTERM);
    EXPECT_EQ(ExitStatus(), 0);
  }
}

TEST_F(ProgramStartTest, ServesUntilSigterm) {
  int port = FreeLoopbackPort();
  folder_.Write("puerto.txt", std::to_string(port));
  Run();
  httplib::Client client("127.0.0.1", port);
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  httplib::Result index = client.Get("/");
  while (!index && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    index = client.Get("/");
  }
  ASSERT_TRUE(index);
  EXPECT_EQ(index->body, IndexPageText());
  httplib::Result call =
      client.Post("/qorin/tarv/Metodo/REST_GET_CONSULTAR_VERSION/k", "", "text/plain");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->body,
            "Error general: Verifique que exista el archivo Conexion.ini en la siguiente "
            "ruta: " +
                (folder_.path() / "Conexion.ini").string() + "\\ BD:");
  const std::string connected = "El servidor se conect\xC3\xB3 correctamente.\n";
  const std::string start_log = StartLogEndingWith(connected);
  EXPECT_TRUE(start_log.ends_with(connected)) << start_log;

  kill(pid_, SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
}  // namespace tarv::rest
