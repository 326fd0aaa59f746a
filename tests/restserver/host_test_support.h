// Helpers of the REST host tests: a scratch program folder, a fixed clock and a free port.
#pragma once

#include <filesystem>
#include <string>

#include "restserver/attachment_pool.h"
#include "restserver/wall_clock.h"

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

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
int FreeLoopbackPort();

}  // namespace tarv::rest::testing
