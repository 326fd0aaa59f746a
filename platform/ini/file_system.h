#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status/result.h"

namespace tarv::ini {

// Who may read a file once it is written.
enum class FileAccess {
  kShared,     // a new file gets the usual permissions (0666 less the umask); a replaced file keeps
               // its own
  kOwnerOnly,  // the file ends up readable and writable by its owner only (0600), new or replaced
};

// What FileSystem::ReadSmallFile found at a path.
struct SmallFile {
  enum class Outcome {
    kRead,        // `contents` holds the whole file
    kMissing,     // nothing there
    kNotRegular,  // something else than a file: a folder, a FIFO, a device (also through a link)
    kTooLarge,    // a file larger than the limit
  };
  Outcome outcome = Outcome::kMissing;
  std::string contents;
};

// The few disk operations that INI files need, so that tests can stand in for the disk.
// A missing file is no failure. Every other failure is a FileFailure (failure_reason.h): its
// message is the reason in Spanish words, its detail the system's error code; the caller names the
// path.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when `path` names an existing file (not a folder).
  virtual bool Exists(const std::string& path) const = 0;

  // The whole contents of the file at `path`, or nullopt when there is no such file.
  virtual Result<std::optional<std::string>> ReadFile(const std::string& path) const = 0;

  // The contents of the regular file at `path` when it holds at most `limit` bytes. For a file that
  // something outside the system puts in place: whatever else stands there (a FIFO that would
  // block, a device that never ends) is reported without being waited on, and no more than `limit`
  // + 1 bytes are ever read. Other failures fail as ReadFile does.
  virtual Result<SmallFile> ReadSmallFile(const std::string& path, std::size_t limit) const = 0;

  // Replaces the file at `path` by `contents` atomically: readers see either the old file or the
  // whole new one, never a part. Creates the file when missing; its folder must exist. A failure
  // leaves the file as it was.
  virtual Status WriteFileAtomically(const std::string& path, std::string_view contents,
                                     FileAccess access) = 0;
};

}  // namespace tarv::ini
