/*
 * Prepares a throwaway program folder and starts an in-process REST host on loopback for tests.
 * ScratchFolder creates a uniquely named folder under the temporary directory and removes it with
 * its contents when destroyed. StartMethodHost writes the program file and a free port into that
 * folder, wraps each method for the call environment inside one server class Metodo, and returns
 * the host only once it listens.
 */
#include "tests/restserver/host_test_support.h"

#include "restserver/call_frame.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace tarv::rest::testing {

ScratchFolder::ScratchFolder() {
  std::random_device random;
  // The process id and a random number keep the folders of parallel test processes and of repeated
  // fixtures apart.
  path_ = std::filesystem::temp_directory_path() /
          ("tarv_rest_" + std::to_string(getpid()) + "_" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& contents) const {
  std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream file(path_ / name, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::unique_ptr<RestHost> StartMethodHost(const ScratchFolder& folder, const MetodoMethod& method,
                                          const CallEnvironment& environment,
                                          const WallClock& clock) {
  return StartMethodHost(folder, std::vector<const MetodoMethod*>{&method}, environment, clock);
}

std::unique_ptr<RestHost> StartMethodHost(const ScratchFolder& folder,
                                          const std::vector<const MetodoMethod*>& methods,
                                          const CallEnvironment& environment,
                                          const WallClock& clock) {
  // The host's options name this file as the program path.
  folder.Write("APITarvQorin", "program");
  folder.Write("puerto.txt", std::to_string(FreeLoopbackPort()));
  http::ServerClass metodo{"Metodo", {}};
  for (const MetodoMethod* method : methods)
    metodo.methods.push_back(ServerMethodOf(*method, environment));
  auto host = std::make_unique<RestHost>(
      RestHost::Options{folder.path(), folder.path() / "APITarvQorin", "127.0.0.1"},
      std::vector<http::ServerClass>{metodo}, clock);
  // Throws so that no test runs against a host that is not listening.
  if (host->Start() != RestHost::StartResult::kListening)
    throw std::runtime_error("the test host does not listen");
  return host;
}

}  // namespace tarv::rest::testing
