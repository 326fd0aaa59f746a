// Helpers of the REST host tests: a scratch program folder, a fixed clock and a free port.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/testing/loopback_port.h"
#include "restserver/attachment_pool.h"
#include "restserver/call/wall_clock.h"
#include "restserver/call_environment.h"
#include "restserver/metodo_method.h"
#include "restserver/rest_host.h"

namespace tarv::rest::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }
  // Writes `contents` to `name` (relative; folders are created).
  void Write(const std::string& name, const std::string& contents) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

class FixedClock : public WallClock {
 public:
  LocalTime Now() const override { return now; }
  LocalTime now{2024, 3, 5, 14, 7, 9, 8};
};

// The attachment pools of a call environment, with the server's limits.
struct TestPools {
  AttachmentPool company{AttachmentPool::Options{}};
  AttachmentPool users{AttachmentPool::Options{}};
};

using fixture::FreeLoopbackPort;

// A host on 127.0.0.1 whose server class Metodo has `method` alone, run in the call frame with
// `environment`, listening once returned; `folder` gets the program file and puerto.txt. The
// arguments must outlive the host.
std::unique_ptr<RestHost> StartMethodHost(const ScratchFolder& folder, const MetodoMethod& method,
                                          const CallEnvironment& environment,
                                          const WallClock& clock);
// The same with the methods `methods`, published in one class Metodo.
std::unique_ptr<RestHost> StartMethodHost(const ScratchFolder& folder,
                                          const std::vector<const MetodoMethod*>& methods,
                                          const CallEnvironment& environment,
                                          const WallClock& clock);

}  // namespace tarv::rest::testing
